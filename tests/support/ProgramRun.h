#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorin::test {

// What a run of a program left: its exit code (-1 when it could not be started or did not exit
// normally) and its output, stdout and stderr together.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

// Pointers to the strings, ended by a null pointer, as exec wants them; valid while `words` is.
[[nodiscard]] std::vector<char*> nullTerminated(std::vector<std::string>& words);

// This process's environment, each variable named in `overrides` set to its value there, as
// exec wants it.
[[nodiscard]] std::vector<std::string> environmentWith(const std::map<std::string, std::string>& overrides);

// Runs `program` with `arguments` and waits for it. It inherits this process's environment with
// `overrides` set in it; its output goes to `outputFile`, then into the result.
[[nodiscard]] ProgramRun runProgram(const std::filesystem::path& program,
                                    const std::vector<std::string>& arguments,
                                    const std::map<std::string, std::string>& overrides,
                                    const std::filesystem::path& outputFile);

} // namespace quorin::test
