#pragma once

#include "document/observers/DocumentObserver.h"
#include "engine/Engine.h"
#include "support/TempDir.h"
#include "system/SystemImpl.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
class HeadlessEngine;
class LuaEngineImpl;
} // namespace quorin::dawn

namespace quorin::test {

// Hears a document's notifications as text: "aboutToReplace", "nameChanged:<name>", "clearing",
// "cleared", "loadFailed:<file name>" (its reason kept apart), "defaultsCreated",
// "loaded:<file name>", "partsLeftOut:<file name>" (its sentences kept apart), "aboutToSave",
// "saved"; history and modified-state changes are only
// counted.
class DocumentEvents final : public dawn::DocumentObserver {
public:
    explicit DocumentEvents(dawn::Document& document) : DocumentObserver(document) {}
    ~DocumentEvents() = default;

    void clearing() override { m_events.emplace_back("clearing"); }
    void defaultsCreated() override { m_events.emplace_back("defaultsCreated"); }
    void loaded(const std::filesystem::path& path) override {
        m_events.push_back("loaded:" + path.filename().string());
    }
    void loadFailed(const std::filesystem::path& path, const std::string& reason) override {
        m_events.push_back("loadFailed:" + path.filename().string());
        reasons.push_back(reason);
    }
    void partsLeftOut(const std::filesystem::path& path, const std::vector<std::string>& parts) override {
        m_events.push_back("partsLeftOut:" + path.filename().string());
        leftOut = parts;
    }
    void aboutToSave() override { m_events.emplace_back("aboutToSave"); }
    void saved() override { m_events.emplace_back("saved"); }
    void nameChanged(const std::string& name) override { m_events.push_back("nameChanged:" + name); }
    void historyChanged() override { ++historyChanges; }
    void modifiedChanged() override { ++modifiedChanges; }
    void cleared() override { m_events.emplace_back("cleared"); }
    void aboutToReplace() override { m_events.emplace_back("aboutToReplace"); }
    void autoSaveFailed(const std::string& reason) override { autoSaveFailures.push_back(reason); }

    [[nodiscard]] const std::vector<std::string>& events() const { return m_events; }
    void forget() {
        m_events.clear();
        leftOut.clear();
    }

    int historyChanges = 0;
    int modifiedChanges = 0;
    // The reason of every loadFailed, in order.
    std::vector<std::string> reasons;
    // The sentences of the last partsLeftOut.
    std::vector<std::string> leftOut;
    // The reason of every autoSaveFailed, in order.
    std::vector<std::string> autoSaveFailures;

private:
    std::vector<std::string> m_events;
};

// A System of the application over temporary folders: the data directory and the folder of the
// working copy. Its engine renders nothing; by default it has no script state either, and
// makeScriptingHeadlessEngine gives it one that runs scripts, step tasks and entity scripts. Its
// clock is the test's: every tick passes the seconds the test gives.
class DocumentSystem {
public:
    explicit DocumentSystem(
        const dawn::SystemImpl::EngineFactory& makeEngine = &dawn::SystemImpl::makeHeadlessEngine);
    // The same with its working copy in `temporaryFolder` (a small disk of the test's) instead of
    // a folder of its own.
    explicit DocumentSystem(const std::filesystem::path& temporaryFolder);
    ~DocumentSystem();
    DocumentSystem(const DocumentSystem&) = delete;
    DocumentSystem& operator=(const DocumentSystem&) = delete;

    [[nodiscard]] dawn::SystemImpl& system() { return *m_system; }
    [[nodiscard]] dawn::DocumentImpl& document() { return m_system->documentImpl(); }
    [[nodiscard]] dawn::HeadlessEngine& engine();
    // The engine-wide script state (with the scripting engine only).
    [[nodiscard]] dawn::LuaEngineImpl& lua();
    // A file path in a folder of the test's own.
    [[nodiscard]] std::filesystem::path file(const std::string& name) const { return m_files.path() / name; }

    // Initialises the engine, which gives the document its default content.
    void start();
    // One tick of the System with `seconds` passed.
    void tick(double seconds = 0.0);
    // Ticks until the document's and the asset library's tasks are all done; false when they
    // are still running after many ticks. Ticks pass no time.
    bool settle();
    // Ends the System as a crash would for its working copy, which stays where the next run
    // looks for a backup, and makes a new System over the same folders. Not started.
    void restartAfterACrash();

private:
    TempDir m_data;
    TempDir m_temporary;
    TempDir m_files;
    std::filesystem::path m_temporaryFolder;
    dawn::SystemImpl::EngineFactory m_makeEngine;
    std::unique_ptr<dawn::SystemImpl> m_system;
};

} // namespace quorin::test
