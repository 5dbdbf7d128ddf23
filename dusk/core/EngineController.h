#pragma once

#include <QObject>

namespace quorin::dawn {
class Engine;
class LuaEngine;
class RenderEngine;
} // namespace quorin::dawn

namespace quorin::dusk {

// Guards the render engine's one-time initialization and hands out the engine's parts.
class EngineController : public QObject {
    Q_OBJECT

public:
    explicit EngineController(dawn::Engine& engine, QObject* parent = nullptr);

    // True at once when the engine is up; otherwise initialises it. A failure is fatal: it is
    // reported as "RenderEngine initialization failed", the event loop ends with exit code 1
    // and the answer is false.
    bool initialize();

    [[nodiscard]] dawn::Engine& engine() const { return m_engine; }
    [[nodiscard]] dawn::LuaEngine& luaEngine() const;
    [[nodiscard]] dawn::RenderEngine& renderEngine() const;

private:
    dawn::Engine& m_engine;
};

} // namespace quorin::dusk
