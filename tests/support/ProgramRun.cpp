/*
 * Starts a program as a child process, waits for it to end and collects what it wrote.
 * `runProgram` first builds the argument and environment strings, then takes pointers into them,
 * and those strings must stay unchanged until the spawn call has returned. The child writes to a
 * file, which is read back once the wait is over.
 */
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace quorin::test {

std::vector<char*> nullTerminated(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // A variable named in `overrides` is dropped here and appended below, so it appears once:
        // with PATH=/bin inherited and PATH set to /x, the result holds just PATH=/x.
        if (!overrides.contains(text.substr(0, text.find('=')))) {
            environment.push_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& overrides,
                      const std::filesystem::path& outputFile) {
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::vector<char*> argv = nullTerminated(words);
    std::vector<std::string> environment = environmentWith(overrides);
    const std::vector<char*> envp = nullTerminated(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Comes after the open, so that stderr shares the file and its write position with stdout and
    // neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    int status = 0;
    // The wait runs just when a child was started. A child ended by a signal fails WIFEXITED and
    // leaves the exit code at -1.
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    std::ifstream file(outputFile, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    run.output = text.str();
    return run;
}

} // namespace quorin::test
