#pragma once

// Helpers of the render tests: a capture of the program log, spies for the document services
// and the script state the engine drives, and a log of the events they record in order.

#include "engine/EngineDocument.h"
#include "script/LuaEngine.h"

#include <string>
#include <vector>

namespace quorin::dawn {
class Document;
class RenderEngineImpl;
class System;
} // namespace quorin::dawn

namespace quorin::test {

// Collects what the program logger writes to the standard output while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged since construction (ends the capture).
    std::string text();
    // How often `needle` occurs in the captured text (ends the capture).
    int count(const std::string& needle);

private:
    bool m_open = true;
    std::string m_text;
};

using Events = std::vector<std::string>;

// One tick as on a machine whose pictures end before the next tick: the picture the tick began
// on the kit's thread is waited for, so that every tick does the whole of its work.
void tickDrawn(dawn::RenderEngineImpl& engine, double seconds);
void tickDrawn(dawn::System& system, double seconds);

// Starts SDL video once for the test program and draws one kit frame on a throw-away OpenGL
// window, with leak detection paused: the system's D-Bus connection and the OpenGL driver make
// state then that they keep until the process ends. False, with the reason, without a display.
bool warmUpVideo(std::string& error);

// The document services, recording each call; `resetToDefaults` also tells the document's
// observers that the defaults exist, as the document does.
class SpyEngineDocument final : public dawn::EngineDocument {
public:
    SpyEngineDocument(dawn::Document& document, Events& events) : m_document(document), m_events(events) {}

    void resetToDefaults() override;
    void newDocument() override { m_events.push_back("newDocument"); }
    void autoSave(double /*seconds*/) override { m_events.push_back("autoSave"); }
    void runAssetTasks() override { m_events.push_back("assetTasks"); }
    void updateTasks() override { m_events.push_back("documentTasks"); }

private:
    dawn::Document& m_document;
    Events& m_events;
};

class SpyLuaEngine final : public dawn::LuaEngine {
public:
    explicit SpyLuaEngine(Events& events) : m_events(events) {}
    void bindDocument(dawn::Document& /*document*/, foundation::TaskList& /*tasks*/) override {
        m_events.push_back("bindDocument");
    }
    // The engine only binds its script state; running scripts is not its business.
    void setOutputListener(OutputListener* /*listener*/) override {}
    [[nodiscard]] OutputListener* outputListener() const override { return nullptr; }
    bool runString(const std::string& /*code*/) override { return false; }
    bool runFile(const std::string& /*path*/) override { return false; }
    std::string historyPrevious() override { return {}; }
    std::string historyNext() override { return {}; }
    void setRunWatch(RunWatch* /*watch*/) override {}

private:
    Events& m_events;
};

} // namespace quorin::test
