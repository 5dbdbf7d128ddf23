#pragma once

#include <cstdint>
#include <string>

namespace quorin::foundation {
class TaskList;
}

namespace quorin::dawn {

class Document;

// A Lua state with the program's globals and script types: it runs script text and script files,
// keeps the history of the texts it ran and sends what scripts print to one process-wide output
// listener. The engine owns one for the whole run and lends it to the user interface; every
// entity script task owns another. GUI thread only.
class LuaEngine {
public:
    // Receives the output of every engine of the process; each text ends with a line feed.
    class OutputListener {
    public:
        // What the global `print` wrote.
        virtual void onPrint(const std::string& text) = 0;
        // What the error printer wrote: "> Error: " and the message.
        virtual void onError(const std::string& text) = 0;
        // What the global `info` wrote: "> " and the message.
        virtual void onInfo(const std::string& text) = 0;

    protected:
        OutputListener() = default;
        OutputListener(const OutputListener&) = default;
        OutputListener& operator=(const OutputListener&) = default;
        ~OutputListener() = default;
    };

    // Lets the program answer while a script of the user's engine runs: the engine hands it the
    // turn between two slices of every run (a chunk, a file, a step of `task`) and stops the run
    // when it is asked to. GUI thread only; the owner may run the program's event loop meanwhile.
    class RunWatch {
    public:
        enum class Answer {
            GoOn,
            // The user cancelled the script.
            Cancel,
            // The program is ending.
            Quit,
        };
        // Called about every `kSliceNanoseconds` of a run, with the time the run has taken so far.
        // Anything but GoOn stops the run with an error that says why; the script cannot catch it.
        virtual Answer betweenSlices(std::int64_t runNanoseconds) = 0;
        // The run that was handed at least one turn has ended, whichever way.
        virtual void runEnded() = 0;

    protected:
        RunWatch() = default;
        RunWatch(const RunWatch&) = default;
        RunWatch& operator=(const RunWatch&) = default;
        ~RunWatch() = default;
    };
    // The longest script file runFile reads.
    static constexpr std::uint64_t kMaxScriptFileBytes = std::uint64_t{16} << 20U;
    // How much script time a slice is.
    static constexpr std::int64_t kSliceNanoseconds = 40'000'000;

    virtual ~LuaEngine() = default;

    // The listener of every engine of the process (not owned; null for none): setting it on one
    // engine sets it for all, and nothing resets it when an engine is destroyed.
    virtual void setOutputListener(OutputListener* listener) = 0;
    [[nodiscard]] virtual OutputListener* outputListener() const = 0;

    // Runs `code` as a chunk and adds it to the history; false, with the reason on the error
    // output, when it does not load or raises an error. The state stays usable either way and
    // keeps its globals.
    virtual bool runString(const std::string& code) = 0;
    // Runs the script file at `path` the same way, without adding it to the history; with a bound
    // document, every undoable edit it makes becomes one undo step. Only a regular file of at most
    // kMaxScriptFileBytes is read; anything else fails the run with the reason.
    virtual bool runFile(const std::string& path) = 0;

    // Step back and forth through the texts given to runString; empty past the newest one and
    // while the history is empty.
    virtual std::string historyPrevious() = 0;
    virtual std::string historyNext() = 0;

    // Registers the document-side script API for `document` on the state; script tasks go on
    // `tasks`.
    virtual void bindDocument(Document& document, foundation::TaskList& tasks) = 0;

    // The watch of this engine's runs (not owned; null for none). An engine for outside code
    // ignores it: its own limits end its runs.
    virtual void setRunWatch(RunWatch* watch) = 0;

protected:
    LuaEngine() = default;
    LuaEngine(const LuaEngine&) = default;
    LuaEngine& operator=(const LuaEngine&) = default;
};

} // namespace quorin::dawn
