#pragma once

#include "script/LuaEngine.h"

#include <string>
#include <vector>

namespace quorin::test {

// Records what the script engines of the process write, tagged by channel ("print:", "error:",
// "info:"). It installs itself as the process-wide listener and removes itself when destroyed,
// so tests never see each other's output.
class RecordingScriptOutput final : public dawn::LuaEngine::OutputListener {
public:
    explicit RecordingScriptOutput(dawn::LuaEngine& engine);
    ~RecordingScriptOutput();
    RecordingScriptOutput(const RecordingScriptOutput&) = delete;
    RecordingScriptOutput& operator=(const RecordingScriptOutput&) = delete;

    void onPrint(const std::string& text) override { m_lines.push_back("print:" + text); }
    void onError(const std::string& text) override { m_lines.push_back("error:" + text); }
    void onInfo(const std::string& text) override { m_lines.push_back("info:" + text); }

    [[nodiscard]] const std::vector<std::string>& lines() const { return m_lines; }
    // The lines so far, then forgets them.
    std::vector<std::string> take();

private:
    dawn::LuaEngine& m_engine;
    std::vector<std::string> m_lines;
};

} // namespace quorin::test
