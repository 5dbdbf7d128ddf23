#pragma once

#include "support/TempDir.h"

#include "asset/AssetLibraryImpl.h"
#include "asset/ImporterObserver.h"
#include "document/DocumentImpl.h"
#include "system/System.h"
#include "system/SystemImpl.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorin::test {

// A System of the application over temporary folders, started (its document holds its default
// content), with the test's own folder for source files. Ticks pass no time.
class LibraryProject {
public:
    LibraryProject();
    ~LibraryProject();
    LibraryProject(const LibraryProject&) = delete;
    LibraryProject& operator=(const LibraryProject&) = delete;

    [[nodiscard]] dawn::SystemImpl& system() { return *m_system; }
    [[nodiscard]] dawn::DocumentImpl& document() { return m_system->documentImpl(); }
    [[nodiscard]] dawn::AssetLibraryImpl& library() { return document().assetLibraryImpl(); }
    // The temporary folder the System works in (where its working copy lies).
    [[nodiscard]] const std::filesystem::path& temporaryFolder() const { return m_temporary.path(); }
    // A path in the test's folder of source files.
    [[nodiscard]] std::filesystem::path file(const std::string& name) const { return m_files.path() / name; }

    // Ticks until `done` holds; false when it still does not after many ticks.
    bool tickUntil(const std::function<bool()>& done);
    // Ticks until the document's and the library's tasks are all gone.
    bool settle();
    // Ends the System, as the program does when it closes.
    void close() { m_system.reset(); }

private:
    TempDir m_data;
    TempDir m_temporary;
    TempDir m_files;
    std::unique_ptr<dawn::SystemImpl> m_system;
};

// A door that import steps wait at until the test opens it, and that tells the test when a step
// has reached it.
class Gate {
public:
    // Called by a step: records the arrival and waits until the gate is open.
    void pass();
    // Called by the test: waits until `count` steps have arrived.
    void awaitArrivals(int count);
    // Whether `count` steps have arrived, without waiting.
    [[nodiscard]] bool reached(int count);
    void open();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrivals = 0;
    bool m_open = false;
};

// Hears an asset library's notifications as text lines: "importStarted", "importCancelling",
// "importCancelled", "importerAdded", "importerRemoved", "assetAdded:<uri>", "assetRemoved:<uri>",
// "importFailed:<file name>", "fileNotFound:<name>", "step:<progress>:<number>:<id>",
// "import:<progress>". The answers to fileNotFound are taken in order from `folders`; with none
// left, `fallback` is given, and when that is empty the file is skipped. With `postpone` set, no
// answer comes: the question stays up, as while the user has not answered it.
class ImportEvents final : public dawn::ImporterObserver {
public:
    explicit ImportEvents(dawn::AssetLibrary& library) : ImporterObserver(library) {}
    ~ImportEvents() = default;

    void importerAdded(dawn::AssetLibrary& library, const foundation::Uid& importer) override;
    void importerRemoved(dawn::AssetLibrary& library, const foundation::Uid& importer) override;
    void assetAdded(dawn::AssetLibrary& library, const foundation::Uid& importer, const dawn::Uri& uri) override;
    void assetRemoved(dawn::AssetLibrary& library, const foundation::Uid& importer, const dawn::Uri& uri) override;
    void importCancelled(dawn::AssetLibrary& library, const foundation::Uid& importer) override;
    void importStarted(dawn::AssetLibrary& library, const foundation::Uid& importer) override;
    void importCancelling(dawn::AssetLibrary& library, const foundation::Uid& importer) override;
    void importFailed(const dawn::ImporterDescriptor& descriptor) override;
    void fileNotFound(const foundation::Uid& importer, const std::string& name,
                      std::vector<std::filesystem::path>& paths) override;
    void stepProgressed(dawn::AssetLibrary& library, const foundation::Uid& importer, const double& progress,
                        std::int32_t number, std::int32_t stepId) override;
    void importProgressed(dawn::AssetLibrary& library, const foundation::Uid& importer,
                          const double& progress) override;

    [[nodiscard]] const std::vector<std::string>& events() const { return m_events; }
    // The events other than progress.
    [[nodiscard]] std::vector<std::string> changes() const;
    [[nodiscard]] std::vector<std::string> progress() const;
    // The identifier the events were last about.
    [[nodiscard]] const foundation::Uid& lastImporter() const { return m_last; }
    void forget() { m_events.clear(); }

    std::deque<std::vector<std::filesystem::path>> folders;
    std::vector<std::filesystem::path> fallback;
    bool postpone = false;
    std::atomic<int> questions{0};

private:
    void add(const foundation::Uid& importer, std::string event);

    std::vector<std::string> m_events;
    foundation::Uid m_last;
};

// Hears the entries of level ERROR and CRITICAL that a System records, as "<code>:<file name>".
class RecordedErrors final : public dawn::SystemObserver {
public:
    explicit RecordedErrors(dawn::System& system) : SystemObserver(system) {}
    ~RecordedErrors() = default;

    void errorRecorded(std::uint32_t code, const dawn::ImporterDescriptor& source) override {
        entries.push_back(std::to_string(code) + ":" + source.path.filename().string());
    }

    std::vector<std::string> entries;
};

} // namespace quorin::test
