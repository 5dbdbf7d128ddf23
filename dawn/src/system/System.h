#pragma once

#include <filesystem>

namespace quorin::dawn {

class Document;
class StorageManager;

// The root of the document-and-engine layer: one per process, made by the application shell for
// the data directory and kept for the whole run. The services of the layer are reached through
// it; the registry, in particular, reaches its document only through `document`.
//
// The document and the storage manager are attached by their owners once they exist and
// detached before they go.
class System {
public:
    explicit System(std::filesystem::path rootPath);
    virtual ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // The data directory.
    [[nodiscard]] const std::filesystem::path& rootPath() const noexcept { return m_rootPath; }

    // The open document. Throws std::logic_error when no document is attached.
    [[nodiscard]] Document& document() const;
    [[nodiscard]] bool hasDocument() const noexcept { return m_document != nullptr; }

    // Makes `document` the open document; the System does not own it.
    void attachDocument(Document& document) noexcept { m_document = &document; }
    void detachDocument() noexcept { m_document = nullptr; }

    // The storage manager of the process, through which the document's parts reach the project.
    // Throws std::logic_error when none is attached.
    [[nodiscard]] StorageManager& storageManager() const;
    [[nodiscard]] bool hasStorageManager() const noexcept { return m_storageManager != nullptr; }

    // Makes `manager` the storage manager; the System does not own it.
    void attachStorageManager(StorageManager& manager) noexcept { m_storageManager = &manager; }
    void detachStorageManager() noexcept { m_storageManager = nullptr; }

private:
    std::filesystem::path m_rootPath;
    Document* m_document = nullptr;
    StorageManager* m_storageManager = nullptr;
};

} // namespace quorin::dawn
