#pragma once

#include "dawn/support/TestDocument.h"
#include "support/TempDir.h"

#include "foundation/buffer/DataBuffer.h"
#include "io/StorageManagerImpl.h"

#include <memory>
#include <optional>
#include <vector>

namespace quorin::test {

// A test document whose System reaches a storage manager over a temporary folder, so that the
// registry saves and loads through the proxy storage like the program's document. `openAnother`
// adds a fresh document on the same manager, as opening the project again does, while the first
// stays for comparison.
class SnapshotProject {
public:
    SnapshotProject();
    ~SnapshotProject();
    SnapshotProject(const SnapshotProject&) = delete;
    SnapshotProject& operator=(const SnapshotProject&) = delete;

    [[nodiscard]] TestDocument& document() { return *m_document; }
    [[nodiscard]] dawn::Registry& registry() { return m_document->registry(); }
    [[nodiscard]] dawn::StorageManagerImpl& manager() { return *m_manager; }

    [[nodiscard]] TestDocument& openAnother();

    // The stored snapshot chunk, as a new storage of the manager reads it.
    [[nodiscard]] std::optional<foundation::DataBuffer> chunk();
    // Stores bytes as the snapshot chunk.
    void writeChunk(const foundation::DataBuffer& bytes);

private:
    void attach(TestDocument& document);

    TempDir m_folder;
    std::unique_ptr<dawn::StorageManagerImpl> m_manager;
    std::unique_ptr<TestDocument> m_document;
    std::vector<std::unique_ptr<TestDocument>> m_others;
};

} // namespace quorin::test
