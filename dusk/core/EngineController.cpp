#include "dusk/core/EngineController.h"

#include "engine/Engine.h"

#include "dusk/core/FatalError.h"

#include <QCoreApplication>

namespace quorin::dusk {

EngineController::EngineController(dawn::Engine& engine, QObject* parent)
    : QObject(parent), m_engine(engine) {}

bool EngineController::initialize() {
    if (m_engine.isInitialized()) {
        return true;
    }
    if (m_engine.initialize()) {
        return true;
    }
    // Nothing can be shown without the render engine: the reason is reported and the event
    // loop ends with exit code 1, so the program still tears down normally (log closed).
    reportFatalError(QStringLiteral("RenderEngine initialization failed"));
    QCoreApplication::exit(1);
    return false;
}

dawn::LuaEngine& EngineController::luaEngine() const {
    return m_engine.luaEngine();
}

dawn::RenderEngine& EngineController::renderEngine() const {
    return m_engine.renderEngine();
}

} // namespace quorin::dusk
