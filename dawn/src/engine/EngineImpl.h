#pragma once

#include "engine/Engine.h"

#include <memory>

namespace quorin::dawn {

class Document;
class EngineDocument;
class RenderEngineImpl;
class System;

// The engine of the one document of a System. It is suspended from construction until the
// document stands (after its defaults were made or a project was loaded), and again while the
// document is being replaced: a suspended tick only lets the document's imports and own tasks
// progress.
class EngineImpl final : public Engine {
public:
    // `lua` is the engine-wide script state; it must not be null.
    EngineImpl(System& system, Document& document, EngineDocument& documentServices,
               std::unique_ptr<LuaEngine> lua);
    ~EngineImpl() override;
    EngineImpl(const EngineImpl&) = delete;
    EngineImpl& operator=(const EngineImpl&) = delete;

    bool initialize() override;
    [[nodiscard]] bool isInitialized() const override;
    void shutdown() override;
    // In order, unless suspended: the queued undo and redo, the engine tasks, the tasks of the
    // entity scripts changed since the last tick, the render engine's frame, the auto-save timer;
    // then, always: the imports and the document's tasks.
    void update(double seconds) override;
    void newDocument() override;

    RenderEngine& renderEngine() override;
    LuaEngine& luaEngine() override;

    // The render engine with its non-virtual operations (the per-frame update, the tasks' hooks).
    [[nodiscard]] RenderEngineImpl& renderEngineImpl();
    [[nodiscard]] bool isSuspended() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dawn
