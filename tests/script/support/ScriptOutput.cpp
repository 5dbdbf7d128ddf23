/*
 * Registers the recorder with the engine for exactly its own lifetime; take() hands the recorded
 * lines over and leaves an empty list for the next ones.
 */
#include "script/support/ScriptOutput.h"

#include <utility>

namespace quorin::test {

RecordingScriptOutput::RecordingScriptOutput(dawn::LuaEngine& engine) : m_engine(engine) {
    m_engine.setOutputListener(this);
}

RecordingScriptOutput::~RecordingScriptOutput() {
    m_engine.setOutputListener(nullptr);
}

std::vector<std::string> RecordingScriptOutput::take() {
    return std::exchange(m_lines, {});
}

} // namespace quorin::test
