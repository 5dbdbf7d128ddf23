#pragma once

#include "document/observers/DocumentObserver.h"
#include "engine/Engine.h"

#include "script/EntityScriptPass.h"

#include "foundation/task/TaskList.h"

#include <memory>

namespace quorin::dawn {

class Document;
class EngineDocument;
class System;

// The engine of a System that renders nothing: it runs the document side of the engine's tick
// (undo and redo requests, the engine's tasks, auto-save, then the imports and the document's
// tasks) and, like the rendering engine, is suspended from construction until the document
// stands and again while its content is replaced, from `clearing` until `defaultsCreated` or
// `loaded`. It serves tools and tests that run without a display, in place of the rendering
// engine of the application's System. It has no render engine: asking for it throws
// std::logic_error. Given a script engine, it binds it to the document when initialised and, like
// the rendering engine, starts the tasks of changed entity scripts on every tick; without one,
// asking for the script engine throws std::logic_error and entity scripts do not run.
class HeadlessEngine final : public Engine, public DocumentObserver {
public:
    HeadlessEngine(System& system, Document& document, EngineDocument& documentServices,
                   std::unique_ptr<LuaEngine> lua = nullptr);
    ~HeadlessEngine() override;
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    // Marks the engine initialised and gives the document its default content; later calls do
    // nothing.
    bool initialize() override;
    [[nodiscard]] bool isInitialized() const override { return m_initialized; }
    void shutdown() override;
    void update(double seconds) override;
    void newDocument() override;
    RenderEngine& renderEngine() override;
    LuaEngine& luaEngine() override;

    [[nodiscard]] bool isSuspended() const { return m_suspended; }
    // The engine's own work, polled with the tick's seconds while not suspended.
    [[nodiscard]] foundation::TaskList& tasks() { return m_tasks; }

    // Suspends the engine; the old content's entity scripts stop with it.
    void clearing() override;
    void defaultsCreated() override { m_suspended = false; }
    // With a script engine, an opened project's entity scripts start on the next tick.
    void loaded(const std::filesystem::path& path) override;

private:
    Document* m_document;
    EngineDocument* m_services;
    std::unique_ptr<LuaEngine> m_lua;
    // Declared after the script engine: destroyed first, it ends the step tasks while the state
    // their functions live in still exists.
    foundation::TaskList m_tasks;
    EntityScriptPass m_scripts;
    bool m_initialized = false;
    bool m_suspended = true;
};

} // namespace quorin::dawn
