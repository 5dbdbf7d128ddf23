// The open and save dialogs for older-generation scene files.
#include "QrSln/CSlnFileDialog.h"
#include "QrSln/CSlnUtfTool.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace QrSln {
namespace {

// The chooser's answer is one path; anything longer is no answer.
constexpr size_t kMaxAnswer = 65536;

// wchar_t holds a whole code point here, while the buffer size is counted in UTF-16 units. One
// letter followed by one character above 0xFFFF counts 1 + 2 = 3.
size_t utf16Units(const std::wstring& text) {
    size_t units = 0;
    for (const wchar_t c : text)
        units += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
    return units;
}

// Runs the desktop's file chooser and reads the path it prints.
bool runChooser(const CSlnFileDialog::Request& request, std::wstring& chosen) {
    const std::vector<std::string> arguments = CSlnFileDialog::chooserArguments(request);
    // The pointers refer into the strings of arguments, which must stay unchanged until the child
    // has been started. The null entry ends the list for posix_spawnp.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int output[2];
    // Both ends close by themselves when the chooser is executed. Only the duplicate made on its
    // standard output survives, since dup2 clears the close-on-exec flag.
    if (::pipe2(output, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);

    std::string answer;
    char buffer[4096];
    for (;;) {
        // The parent's copy of the write end is closed by now; while it was open, this read would
        // never report the end of the output.
        const ssize_t got = started == 0 ? ::read(output[0], buffer, sizeof buffer) : 0;
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Past the limit the output is still read but dropped, so the chooser is not stuck on a
        // full pipe. The size can pass the limit by less than one buffer, which is enough for the
        // test below to refuse it.
        if (answer.size() < kMaxAnswer)
            answer.append(buffer, static_cast<size_t>(got));
    }
    ::close(output[0]);
    if (started != 0)
        return false;
    int status = 0;
    // The child is waited for even when its answer will be refused, or it would remain as a
    // zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The chooser exits with a non-zero status when the user cancels, so that case counts as no
    // answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.size() >= kMaxAnswer)
        return false;
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    if (answer.empty())
        return false;
    try {
        chosen = CSlnUtfTool::toUtf16(answer);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::mutex& presenterMutex() {
    static std::mutex mutex;
    return mutex;
}

// The one installed presenter, built on first use. Callers must hold presenterMutex while they
// touch it.
CSlnFileDialog::Presenter& installedPresenter() {
    static CSlnFileDialog::Presenter presenter;
    return presenter;
}

// Shows the dialog; the chosen path in UTF-8, or the failure thrown with that text.
CSlnSimpleString ask(const CSlnFileDialog::Request& request, const char* failure) {
    CSlnFileDialog::Presenter presenter;
    {
        // The presenter is copied under the lock and called outside it, so a dialog that stays
        // open does not block setPresenter, and a presenter may itself call it.
        std::lock_guard lock(presenterMutex());
        presenter = installedPresenter();
    }
    std::wstring chosen;
    const bool answered = presenter ? presenter(request, chosen) : runChooser(request, chosen);
    // A path that does not fit the file-name buffer is no answer.
    if (!answered || chosen.empty() || utf16Units(chosen) >= CSlnFileDialog::kBufferSize)
        throw std::runtime_error(failure);
    const size_t slash = chosen.rfind(L'/');
    const std::wstring name = slash == std::wstring::npos ? chosen : chosen.substr(slash + 1);
    // Only the last component is searched for a dot: "/my.dir/plan" becomes "/my.dir/plan.sln",
    // while "plan.v2" keeps its name.
    if (!request.defaultExtension.empty() && name.find(L'.') == std::wstring::npos)
        chosen += L"." + request.defaultExtension;
    return CSlnUtfTool::toUtf8(chosen.c_str());
}

} // namespace

// Returns the presenter that was installed, so a caller can put it back later. Installing an empty
// one brings back the desktop's chooser.
CSlnFileDialog::Presenter CSlnFileDialog::setPresenter(Presenter presenter) {
    std::lock_guard lock(presenterMutex());
    Presenter previous = std::move(installedPresenter());
    installedPresenter() = std::move(presenter);
    return previous;
}

CSlnSimpleString CSlnFileDialog::askSrcFile() {
    Request request;
    request.title = L"Open SLN File";
    request.filters = {{L"SLN", L"*.sln"}, {L"SLN Archive", L"*.slna"}, {L"Brellix Solvane", L"*.bsx"}};
    return ask(request, "User don't choose source file");
}

CSlnSimpleString CSlnFileDialog::askDestFile(const char* suggested) {
    Request request;
    request.save = true;
    request.title = L"Save SLN File";
    request.filters = {{L"SLN", L"*.sln"}};
    request.fileName = CSlnUtfTool::toUtf16(suggested) + L".sln";
    request.defaultExtension = L"sln";
    // The added 1 is for the terminator, which gives the same limit as the test in ask.
    if (utf16Units(request.fileName) + 1 > kBufferSize)
        throw std::runtime_error("suggested filepath too big");
    return ask(request, "User don't choose destination file");
}

// Each option is one argument handed straight to the program, with no shell between, so spaces in
// titles and paths need no quoting. A filter becomes, for example, "--file-filter=SLN | *.sln".
std::vector<std::string> CSlnFileDialog::chooserArguments(const Request& request) {
    std::vector<std::string> arguments = {"zenity", "--file-selection",
                                          "--title=" + CSlnUtfTool::toUtf8(request.title)};
    if (request.save)
        arguments.insert(arguments.end(), {"--save", "--confirm-overwrite"});
    if (!request.fileName.empty())
        arguments.push_back("--filename=" + CSlnUtfTool::toUtf8(request.fileName));
    for (const Filter& filter : request.filters)
        arguments.push_back("--file-filter=" + CSlnUtfTool::toUtf8(filter.text) + " | " +
                            CSlnUtfTool::toUtf8(filter.pattern));
    return arguments;
}

} // namespace QrSln
