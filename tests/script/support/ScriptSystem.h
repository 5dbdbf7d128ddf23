#pragma once

#include "support/TempDir.h"
#include "system/SystemImpl.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quorin::dawn {
class DocumentImpl;
class HeadlessEngine;
class LuaEngineImpl;
} // namespace quorin::dawn

namespace quorin::test {

// A System of the application over temporary folders with the engine that renders nothing; with
// `scripting` it carries the engine-wide script state and runs entity scripts, without it no
// script runs. Its clock is the test's: every tick passes the seconds the test gives.
class ScriptSystem {
public:
    explicit ScriptSystem(bool scripting = true);
    ~ScriptSystem();
    ScriptSystem(const ScriptSystem&) = delete;
    ScriptSystem& operator=(const ScriptSystem&) = delete;

    [[nodiscard]] dawn::SystemImpl& system() { return *m_system; }
    [[nodiscard]] dawn::DocumentImpl& document() { return m_system->documentImpl(); }
    [[nodiscard]] dawn::HeadlessEngine& engine();
    // The engine-wide script state (scripting systems only).
    [[nodiscard]] dawn::LuaEngineImpl& lua();
    // A path in a folder of the test's own.
    [[nodiscard]] std::filesystem::path file(const std::string& name) const { return m_files.path() / name; }

    // Initialises the engine: the document gets its default content and the script state is bound.
    void start();
    // One tick of the System with `seconds` passed.
    void tick(double seconds = 0.0);
    // Ticks (passing no time) until the document's and the asset library's tasks are done; false
    // when they still run after many ticks.
    bool settle();
    // Opens the project and settles; false when it did not open.
    bool open(const std::filesystem::path& path);

private:
    TempDir m_data;
    TempDir m_temporary;
    TempDir m_files;
    std::unique_ptr<dawn::SystemImpl> m_system;
};

} // namespace quorin::test
