#include "support/ProgramDriver.h"

#include "support/ProgramRun.h"

#include <QColor>
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace quorin::test {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

milliseconds leftUntil(Clock::time_point deadline) {
    return std::max(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()), milliseconds(0));
}

// The window ids in xdotool's output, one a line.
std::vector<Window> windowIds(const std::string& text) {
    std::vector<Window> ids;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() &&
            std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            ids.push_back(std::stoul(line));
        }
    }
    return ids;
}

// The X server gives each client its own range of resource ids; the bits above this mask name
// the client (Xvfb's default of 256 clients).
constexpr Window clientIdBits = ~Window{0x1fffff};

// Gives every Latin-1 letter a key of its own (the small letter, and the capital with Shift) on
// keycodes the server leaves empty. xdotool otherwise maps a letter the keyboard lacks onto a
// spare key for each stroke and maps it back at once; a program that reads the new mapping late
// then loses or changes the letter.
void bindLatinLetters(Display* display) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perKeycode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode);
    if (map == nullptr) {
        return;
    }
    std::vector<int> empty;
    for (int code = first; code <= last; ++code) {
        const KeySym* symbols = map + static_cast<std::ptrdiff_t>(code - first) * perKeycode;
        if (std::all_of(symbols, symbols + perKeycode, [](KeySym symbol) { return symbol == NoSymbol; })) {
            empty.push_back(code);
        }
    }
    XFree(map);
    std::size_t next = 0;
    for (KeySym capital = 0xc0; capital <= 0xde && next < empty.size(); ++capital) {
        if (capital == 0xd7) { // the multiplication sign has no small letter
            continue;
        }
        KeySym pair[2] = {capital + 0x20, capital};
        XChangeKeyboardMapping(display, empty[next++], 2, pair, 1);
    }
    // The sharp s and the y with diaeresis have no capital in Latin-1.
    for (const KeySym single : {KeySym{0xdf}, KeySym{0xff}}) {
        if (next < empty.size()) {
            KeySym pair[2] = {single, single};
            XChangeKeyboardMapping(display, empty[next++], 2, pair, 1);
        }
    }
    XSync(display, False);
}

} // namespace

int waitForExit(pid_t child, milliseconds deadline) {
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (handle >= 0) {
        pollfd ended{handle, POLLIN, 0};
        const int ready = poll(&ended, 1, static_cast<int>(deadline.count()));
        close(handle);
        if (ready <= 0) {
            kill(child, SIGKILL);
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string readWholeFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

namespace {

// One start of an X server: its process and display number, or why it failed.
struct ServerStart {
    pid_t pid = 0;
    std::string display;
    std::string failure;
};

// Reads what the server writes to its -displayfd pipe until the end of the line, the pipe's end
// or the deadline; signals that interrupt the wait do not end it.
std::string readDisplayNumber(int pipe, Clock::time_point deadline) {
    std::string text;
    for (;;) {
        const milliseconds left = leftUntil(deadline);
        if (left.count() <= 0) {
            return {};
        }
        pollfd readable{pipe, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return {};
        }
        char buffer[32];
        const ssize_t got = read(pipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t end = text.find('\n');
        if (got <= 0 || end != std::string::npos) {
            text = text.substr(0, end);
            const bool number = !text.empty() && std::all_of(text.begin(), text.end(),
                                                             [](char c) { return c >= '0' && c <= '9'; });
            return number ? text : std::string();
        }
    }
}

ServerStart startServer(const std::string& program, milliseconds deadline) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return {.pid = 0, .display = {}, .failure = "no pipe for the display number"};
    }
    const std::string fd = std::to_string(fds[1]);
    ServerStart start;
    start.pid = fork();
    if (start.pid == 0) {
        // Only the write end passes to the server; the read end closes with the exec.
        fcntl(fds[1], F_SETFD, 0);
        execlp(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (start.pid < 0) {
        close(fds[0]);
        return {.pid = 0, .display = {}, .failure = "could not fork"};
    }
    // The server writes its display number once it accepts connections.
    const std::string number = readDisplayNumber(fds[0], Clock::now() + deadline);
    close(fds[0]);
    if (!number.empty()) {
        start.display = ":" + number;
        return start;
    }
    int status = 0;
    const bool ended = waitpid(start.pid, &status, WNOHANG) == start.pid;
    if (!ended) {
        kill(start.pid, SIGKILL);
        waitpid(start.pid, nullptr, 0);
    }
    const std::string code = WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "a signal";
    start.failure =
        ended ? program + " ended (" + code + ") before it gave a display number"
              : program + " gave no display number within " + std::to_string(deadline.count()) + " ms";
    start.pid = 0;
    return start;
}

} // namespace

XServer::XServer() : XServer("Xvfb", startDeadline) {}

XServer::XServer(const std::string& program, milliseconds deadline) {
    for (int attempt = 0; attempt < 2 && m_display.empty(); ++attempt) {
        const ServerStart start = startServer(program, deadline);
        m_pid = start.pid;
        m_display = start.display;
        m_failure = start.failure;
    }
}

XServer::~XServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

// The driver's own connection to its X server, for titles, geometry, events and the screen.
struct ProgramDriver::Connection {
    explicit Connection(const std::string& name) : display(XOpenDisplay(name.c_str())) {
        // Windows go away while they are read: a late read must not end the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (display != nullptr) {
            netWmName = XInternAtom(display, "_NET_WM_NAME", False);
            utf8 = XInternAtom(display, "UTF8_STRING", False);
            protocols = XInternAtom(display, "WM_PROTOCOLS", False);
            deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        }
    }
    ~Connection() {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Handles what has arrived, then waits for more until the deadline; false once it passed.
    template <typename Handle> bool pump(Clock::time_point deadline, Handle handle) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        const milliseconds left = leftUntil(deadline);
        if (left.count() <= 0) {
            return false;
        }
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        // Some changes are seen by asking again, not by an event: look at least every 100 ms.
        poll(&readable, 1, static_cast<int>(std::min<long>(left.count(), 100)));
        return true;
    }

    Display* display;
    Atom netWmName = 0;
    Atom utf8 = 0;
    Atom protocols = 0;
    Atom deleteWindow = 0;
};

ProgramDriver::ProgramDriver(fs::path program, fs::path sandbox, std::string homeName)
    : m_program(std::move(program)), m_sandbox(std::move(sandbox)), m_homeName(std::move(homeName)) {
    fs::create_directories(home() / "runtime");
    fs::permissions(home() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(home() / "tmp");
    fs::create_directories(home() / "Desktop");
}

ProgramDriver::~ProgramDriver() {
    if (running()) {
        kill(m_child, SIGKILL);
    }
    if (m_child > 0) {
        waitpid(m_child, nullptr, 0);
    }
    m_x.reset();
}

ProgramDriver::Connection& ProgramDriver::x() {
    if (!m_x) {
        m_x = std::make_unique<Connection>(m_server.display());
    }
    return *m_x;
}

fs::path ProgramDriver::logFile() const {
    std::vector<fs::path> runs;
    std::error_code missing;
    for (const fs::directory_entry& entry : fs::directory_iterator(dataFolder() / "logs", missing)) {
        runs.push_back(entry.path());
    }
    if (runs.size() != 1) {
        return {};
    }
    return runs.front() / (runs.front().filename().string() + ".log");
}

bool ProgramDriver::start(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment, const fs::path& workFolder) {
    std::map<std::string, std::string> overrides = {
        {"HOME", home().string()},
        {"XDG_CONFIG_HOME", (home() / ".config").string()},
        {"XDG_DATA_HOME", (home() / ".local/share").string()},
        {"XDG_CACHE_HOME", (home() / ".cache").string()},
        {"XDG_STATE_HOME", (home() / ".local/state").string()},
        {"XDG_RUNTIME_DIR", (home() / "runtime").string()},
        {"TMPDIR", (home() / "tmp").string()},
        {"DISPLAY", m_server.display()},
        {"QT_QPA_PLATFORM", "xcb"},
        // One rasteriser thread in the software GL driver, so that runs side by side share the
        // cores fairly.
        {"LP_NUM_THREADS", "1"},
    };
    // LeakSanitizer's scan crashes in processes that loaded the software GL driver; the other
    // sanitizer options stay as the test was given them.
    const char* asan = std::getenv("ASAN_OPTIONS");
    overrides["ASAN_OPTIONS"] =
        (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : std::string()) + "detect_leaks=0";
    for (const auto& [name, value] : environment) {
        overrides[name] = value;
    }
    if (!m_lettersBound) {
        bindLatinLetters(x().display);
        m_lettersBound = true;
    }
    std::vector<std::string> words = {m_program.string(), "--home", home().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::vector<char*> argv = nullTerminated(words);
    std::vector<std::string> variables = environmentWith(overrides);
    const std::vector<char*> envp = nullTerminated(variables);
    const fs::path folder = workFolder.empty() ? m_sandbox : workFolder;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outputFile().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    m_child = spawned == 0 ? child : 0;
    return m_child > 0;
}

bool ProgramDriver::running() const {
    if (m_child <= 0) {
        return false;
    }
    // Asked without reaping the child, so that its exit status stays to be read.
    siginfo_t state{};
    return waitid(P_PID, static_cast<id_t>(m_child), &state, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           state.si_pid == 0;
}

int ProgramDriver::waitForExit(milliseconds deadline) {
    if (m_child <= 0) {
        return -1;
    }
    const int status = test::waitForExit(m_child, deadline);
    m_child = 0;
    return status;
}

ProgramDriver::Result ProgramDriver::run(std::vector<std::string> words, milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return {};
    }
    const std::vector<char*> argv = nullTerminated(words);
    std::vector<std::string> variables = environmentWith({{"DISPLAY", m_server.display()}});
    const std::vector<char*> envp = nullTerminated(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    Result result;
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }
    // Read until the helper closes its output or the deadline passes.
    pollfd readable{fds[0], POLLIN, 0};
    for (;;) {
        const milliseconds left = leftUntil(end);
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t count = read(fds[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(count));
    }
    close(fds[0]);
    result.status = test::waitForExit(child, leftUntil(end));
    return result;
}

std::optional<Window> ProgramDriver::waitForWindow(const std::string& namePattern, milliseconds deadline) {
    // xdotool gives up with an X error when a window it is looking at goes away meanwhile (a
    // dialog, a popup): the search starts again until the deadline.
    const Clock::time_point end = Clock::now() + deadline;
    do {
        const Result found =
            run({"xdotool", "search", "--sync", "--onlyvisible", "--name", namePattern}, leftUntil(end));
        if (const std::vector<Window> ids = windowIds(found.output); !ids.empty()) {
            return ids.front();
        }
    } while (leftUntil(end).count() > 0);
    return std::nullopt;
}

std::vector<Window> ProgramDriver::visibleWindows() {
    Display* display = x().display;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return windows;
    }
    for (unsigned int index = 0; index < count; ++index) {
        XWindowAttributes attributes;
        // Tool tips and popup menus bypass the window manager: they are no windows of their own.
        if (XGetWindowAttributes(display, children[index], &attributes) == 0 ||
            attributes.map_state != IsViewable || attributes.override_redirect) {
            continue;
        }
        XClassHint hint{};
        if (XGetClassHint(display, children[index], &hint) == 0) {
            continue;
        }
        if (hint.res_name != nullptr && std::string(hint.res_name) == "solvanenox") {
            windows.push_back(children[index]);
        }
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return windows;
}

std::optional<Window> ProgramDriver::waitForNewWindow(const std::vector<Window>& known,
                                                      milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    Connection& connection = x();
    // A newly mapped top-level window shows as a map event on the root window.
    XSelectInput(connection.display, DefaultRootWindow(connection.display), SubstructureNotifyMask);
    do {
        for (const Window window : visibleWindows()) {
            if (std::find(known.begin(), known.end(), window) == known.end()) {
                return window;
            }
        }
    } while (connection.pump(end, [](const XEvent&) {}));
    return std::nullopt;
}

bool ProgramDriver::waitUntilHidden(Window window, milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    Connection& connection = x();
    XSelectInput(connection.display, window, StructureNotifyMask);
    do {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(connection.display, window, &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            return true;
        }
    } while (connection.pump(end, [](const XEvent&) {}));
    return false;
}

std::string ProgramDriver::title(Window window) {
    Connection& connection = x();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(connection.display, window, connection.netWmName, 0, 1024, False, connection.utf8,
                           &type, &format, &count, &after, &data) != Success ||
        data == nullptr) {
        return {};
    }
    std::string name(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return name;
}

std::string ProgramDriver::waitForTitle(Window window, const std::function<bool(const std::string&)>& accept,
                                        milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    Connection& connection = x();
    // Selected first, then read: no change between the two is lost.
    XSelectInput(connection.display, window, PropertyChangeMask);
    std::string name;
    do {
        name = title(window);
        if (accept(name)) {
            return name;
        }
    } while (connection.pump(end, [](const XEvent&) {}));
    return name;
}

bool ProgramDriver::waitUntil(const std::function<bool()>& condition, milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    Connection& connection = x();
    XSelectInput(connection.display, DefaultRootWindow(connection.display), SubstructureNotifyMask);
    do {
        if (condition()) {
            return true;
        }
    } while (connection.pump(end, [](const XEvent&) {}));
    return false;
}

std::vector<std::string> ProgramDriver::followTitles(Window window, Clock::time_point deadline) {
    Connection& connection = x();
    XSelectInput(connection.display, window, PropertyChangeMask);
    std::vector<std::string> names;
    const auto record = [&] {
        const std::string name = title(window);
        if (!name.empty() && (names.empty() || names.back() != name)) {
            names.push_back(name);
        }
    };
    record();
    const int ended = m_child > 0 ? static_cast<int>(syscall(SYS_pidfd_open, m_child, 0)) : -1;
    for (;;) {
        while (XPending(connection.display) > 0) {
            XEvent event;
            XNextEvent(connection.display, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == connection.netWmName) {
                record();
            }
        }
        const milliseconds wait = leftUntil(deadline);
        if (wait.count() <= 0 || ended < 0) {
            break;
        }
        pollfd sources[2] = {{ConnectionNumber(connection.display), POLLIN, 0}, {ended, POLLIN, 0}};
        if (poll(sources, 2, static_cast<int>(wait.count())) <= 0 || (sources[1].revents & POLLIN) != 0) {
            break;
        }
    }
    if (ended >= 0) {
        close(ended);
    }
    return names;
}

std::optional<ScreenRect> ProgramDriver::geometry(Window window) {
    Connection& connection = x();
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection.display, window, &attributes) == 0) {
        return std::nullopt;
    }
    int rootX = 0;
    int rootY = 0;
    ::Window child = 0;
    if (XTranslateCoordinates(connection.display, window, attributes.root, 0, 0, &rootX, &rootY, &child) ==
        0) {
        return std::nullopt;
    }
    return ScreenRect{rootX, rootY, attributes.width, attributes.height};
}

std::optional<ScreenRect> ProgramDriver::largestForeignChild(Window window) {
    Connection& connection = x();
    std::optional<ScreenRect> largest;
    std::vector<::Window> pending = {window};
    while (!pending.empty()) {
        const ::Window parent = pending.back();
        pending.pop_back();
        ::Window root = 0;
        ::Window up = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(connection.display, parent, &root, &up, &children, &count) == 0) {
            continue;
        }
        for (unsigned int index = 0; index < count; ++index) {
            const ::Window child = children[index];
            XWindowAttributes attributes;
            if (XGetWindowAttributes(connection.display, child, &attributes) == 0 ||
                attributes.map_state != IsViewable) {
                continue;
            }
            pending.push_back(child);
            if ((child & clientIdBits) == (window & clientIdBits)) {
                continue;
            }
            const std::optional<ScreenRect> place = geometry(child);
            if (place && (!largest || place->width * place->height > largest->width * largest->height)) {
                largest = place;
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return largest;
}

bool ProgramDriver::waitForPainted(Window window, milliseconds deadline) {
    const std::optional<ScreenRect> place = geometry(window);
    if (!place) {
        return false;
    }
    // A colour no theme paints.
    const QColor marker(0xff, 0x00, 0xfe);
    Display* display = x().display;
    XSetWindowBackground(display, window, marker.rgb() & 0xffffffU);
    XClearArea(display, window, 0, 0, 0, 0, True);
    XFlush(display);
    const bool painted = waitForPixel(
        place->x + 2, place->y + 2, [&marker](const QColor& c) { return c.isValid() && c != marker; },
        deadline);
    // Without a background again, as the program made it: a later resize must not show the
    // marker until the program paints.
    XSetWindowBackgroundPixmap(display, window, None);
    XFlush(display);
    return painted;
}

bool ProgramDriver::focus(Window window) {
    // A window manager gives the focus anew whenever a window is chosen, and the program learns
    // of it from the focus-in event; setting the focus where the X server already has it sends
    // none (after a modal window closed, the program would not know its window has the focus).
    // So the focus leaves and comes back, in two requests sent together: the program reads the
    // focus-out and the focus-in at once, as it does when a window manager moves the focus.
    // Apart (another process giving the second request), a loaded program may read the focus-out
    // alone, find no focus-in within its short wait and deactivate itself, which closes an open
    // popup such as the command palette.
    Display* display = x().display;
    const bool viewable = waitUntil(
        [&] {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(display, window, &attributes) != 0 &&
                   attributes.map_state == IsViewable;
        },
        milliseconds(30000));
    if (!viewable) {
        return false;
    }
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    return true;
}

bool ProgramDriver::keyAddressedTo(Window carrier, Window addressee, const std::string& keys) {
    Display* display = x().display;
    unsigned int modifiers = 0;
    std::string name = keys;
    for (std::size_t plus = name.find('+'); plus != std::string::npos; plus = name.find('+')) {
        const std::string modifier = name.substr(0, plus);
        modifiers |= modifier == "ctrl" ? ControlMask : modifier == "shift" ? ShiftMask : modifier == "alt" ? Mod1Mask : 0;
        name = name.substr(plus + 1);
    }
    const KeySym symbol = XStringToKeysym(name.c_str());
    const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
    if (code == 0) {
        return false;
    }
    XEvent event{};
    XKeyEvent& key = event.xkey;
    key.display = display;
    key.window = addressee;
    key.root = DefaultRootWindow(display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = code;
    key.state = modifiers;
    bool sent = true;
    for (const int type : {KeyPress, KeyRelease}) {
        key.type = type;
        sent = XSendEvent(display, carrier, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) != 0 && sent;
    }
    XSync(display, False);
    return sent;
}

bool ProgramDriver::key(const std::string& keys) {
    std::vector<std::string> words = {"xdotool", "key", "--clearmodifiers"};
    std::istringstream each(keys);
    std::string chord;
    while (each >> chord) {
        words.push_back(chord);
    }
    return run(words).status == 0;
}

bool ProgramDriver::type(const std::string& text) {
    return run({"xdotool", "type", "--delay", "20", text}).status == 0;
}

bool ProgramDriver::click(int x, int y, int button) {
    return run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click",
                std::to_string(button)})
               .status == 0;
}

bool ProgramDriver::moveMouse(int x, int y) {
    return run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}).status == 0;
}

bool ProgramDriver::drag(int fromX, int fromY, int toX, int toY) {
    std::vector<std::string> words = {
        "xdotool", "mousemove", "--sync", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"};
    // Small steps first, past the distance at which a press becomes a drag, then on to the
    // target; each step waits until the pointer is there, and the last ones let the target see
    // the pointer arrive before the release.
    constexpr int steps = 12;
    for (int step = 1; step <= steps + 2; ++step) {
        const int x =
            fromX + (toX - fromX) * std::min(step, steps) / steps + (step > steps ? step - steps : 0);
        const int y = fromY + (toY - fromY) * std::min(step, steps) / steps;
        words.insert(words.end(), {"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    }
    words.insert(words.end(), {"mouseup", "1"});
    return run(words).status == 0;
}

namespace {

// A window manager's WM_PROTOCOLS message to `window`: the protocol and its second word.
bool sendProtocol(Display* display, Atom protocols, Atom protocol, long word, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = word;
    event.xclient.data.l[2] = static_cast<long>(window);
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return sent != 0;
}

// The message a window manager's close button sends: WM_PROTOCOLS with WM_DELETE_WINDOW.
bool sendDeleteWindow(Display* display, Atom protocols, Atom deleteWindow, Window window) {
    return sendProtocol(display, protocols, deleteWindow, CurrentTime, window);
}

} // namespace

bool ProgramDriver::requestClose(Window window) {
    Connection& connection = x();
    return sendDeleteWindow(connection.display, connection.protocols, connection.deleteWindow, window);
}

std::optional<milliseconds> ProgramDriver::ping(Window window, milliseconds deadline) {
    // A connection of its own, so that the answers sent to the root do not mix with the events
    // the driver's own connection waits for.
    Display* connection = XOpenDisplay(display().c_str());
    if (connection == nullptr) {
        return std::nullopt;
    }
    const Window root = DefaultRootWindow(connection);
    // The answer goes to the root, to those that hear its structure change.
    XSelectInput(connection, root, StructureNotifyMask);
    const Atom protocols = XInternAtom(connection, "WM_PROTOCOLS", False);
    const Atom netWmPing = XInternAtom(connection, "_NET_WM_PING", False);
    static long serial = 0;
    const long sent = ++serial;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + deadline;
    std::optional<milliseconds> answered;
    if (sendProtocol(connection, protocols, netWmPing, sent, window)) {
        while (!answered) {
            while (!answered && XPending(connection) > 0) {
                XEvent reply;
                XNextEvent(connection, &reply);
                if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                    static_cast<Atom>(reply.xclient.data.l[0]) == netWmPing &&
                    reply.xclient.data.l[1] == sent) {
                    answered = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
                }
            }
            const milliseconds left = leftUntil(end);
            if (answered || left.count() <= 0) {
                break;
            }
            pollfd readable{ConnectionNumber(connection), POLLIN, 0};
            poll(&readable, 1, static_cast<int>(std::min<long>(left.count(), 100)));
        }
    }
    XCloseDisplay(connection);
    return answered;
}

bool requestWindowClose(const std::string& display, Window window) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        return false;
    }
    const bool sent = sendDeleteWindow(connection, XInternAtom(connection, "WM_PROTOCOLS", False),
                                       XInternAtom(connection, "WM_DELETE_WINDOW", False), window);
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}

bool ProgramDriver::waitForFile(const fs::path& file, const std::function<bool(const std::string&)>& accept,
                                milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0) {
        return false;
    }
    // The folder may come later than the wait begins: its nearest existing ancestor is watched
    // until then.
    const auto watchNearest = [&] {
        fs::path folder = file.parent_path();
        while (!folder.empty() && !fs::is_directory(folder) && folder != folder.parent_path()) {
            folder = folder.parent_path();
        }
        inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY);
    };
    bool accepted = false;
    for (;;) {
        watchNearest();
        if (accept(readWholeFile(file))) {
            accepted = true;
            break;
        }
        const milliseconds left = leftUntil(end);
        pollfd changed{watch, POLLIN, 0};
        if (left.count() <= 0 || poll(&changed, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char events[4096];
        while (read(watch, events, sizeof events) > 0) {
        }
    }
    close(watch);
    return accepted;
}

QImage ProgramDriver::grabScreen() {
    Connection& connection = x();
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection.display, DefaultRootWindow(connection.display), &attributes) == 0) {
        return {};
    }
    return grabArea({0, 0, attributes.width, attributes.height});
}

QImage ProgramDriver::grabArea(const ScreenRect& area) {
    Display* display = x().display;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.width),
                  static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    QImage result;
    if (image->bits_per_pixel == 32) {
        result = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                        image->bytes_per_line, QImage::Format_RGB32)
                     .copy();
    }
    XDestroyImage(image);
    return result;
}

QColor ProgramDriver::pixel(int x, int y) {
    const QImage one = grabArea({x, y, 1, 1});
    return one.isNull() ? QColor() : one.pixelColor(0, 0);
}

bool ProgramDriver::waitForPixel(int x, int y, const std::function<bool(const QColor&)>& accept,
                                 milliseconds deadline) {
    return waitUntil([&] { return accept(pixel(x, y)); }, deadline);
}

bool ProgramDriver::saveScreen(const fs::path& file) {
    const QImage screen = grabScreen();
    return !screen.isNull() && screen.save(QString::fromStdString(file.string()), "PNG");
}

} // namespace quorin::test
