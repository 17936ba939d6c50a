/*
 * Forks Xvfb and further programs on its display and keeps a record of each child process until it
 * is stopped or reaped. Construction runs in a fixed order: the server reports its display number
 * through a pipe, then openbox starts on that display and is probed until it manages windows.
 * Later programs need both steps to have succeeded, since a failure leaves an error text that
 * makes Spawn return 0. Each child writes its error output to an in-memory file, from which the
 * closing line goes into the account of how it ended. That account also marks the pid as reaped,
 * so teardown skips it.
 */
#include "tests/xserver/xvfb_server.h"

#include "tests/xserver/xcb_support.h"

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

namespace {

// Xvfb's start and the wait for openbox each get this limit, so construction can take about twice
// as long.
constexpr int kStartTimeoutMs = 15000;

constexpr std::size_t kLastWordsBytes = 4096;

// Execs `argv` in a child that dies with its parent and writes nothing to the terminal: its error output
// goes to `said` (when open), the rest to /dev/null. `keepFd` stays open in the child (the display pipe
// of Xvfb).
pid_t Launch(const std::vector<std::string>& argv, const std::string& display, int said, int keepFd = -1) {
    // Zero stands for a failed fork. A program that cannot be executed still yields a pid, and its
    // failure appears later as exit status 127 from Ended.
    const pid_t pid = fork();
    if (pid != 0)
        return pid < 0 ? 0 : pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(said >= 0 ? said : devNull, STDERR_FILENO);
    }
    // Without this the child would inherit the test's other open descriptors, among them the read
    // end of the display pipe. Closing `said` here is harmless because stderr already holds a
    // duplicate, which does not carry the close-on-exec flag.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Gives the process about 3 seconds (300 polls of 10 ms) to leave after SIGTERM, then kills it.
// Either way waitpid collects it, so no zombie remains. A pid of 0 must not get through, as kill
// would then signal the test's whole process group.
void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

// The condition is tested before the clock, so it runs at least once even with a zero timeout. The
// timeout does not interrupt a condition that itself takes long.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

XvfbServer::Child::Child(std::string name) : name(std::move(name)), said(memfd_create("said", MFD_CLOEXEC)) {}

XvfbServer::Child::~Child() {
    if (said >= 0)
        close(said);
}

std::string XvfbServer::Child::LastWords() const {
    struct stat facts {};
    if (said < 0 || fstat(said, &facts) != 0 || facts.st_size == 0)
        return {};
    const auto size = static_cast<std::size_t>(facts.st_size);
    // Only the tail is read: with 5000 bytes written, reading starts at offset 904.
    const std::size_t from = size > kLastWordsBytes ? size - kLastWordsBytes : 0;
    std::string text(size - from, '\0');
    // The child's stderr shares its file offset with this descriptor, so a plain seek and read
    // would move the place where the child writes next. pread leaves the offset alone.
    const ssize_t got = pread(said, text.data(), text.size(), static_cast<off_t>(from));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    // Without a newline find_last_of gives npos, and adding 1 wraps to 0, so the whole text is
    // returned.
    return text.substr(text.find_last_of('\n') + 1);
}

XvfbServer::XvfbServer(const Options& options) {
    if (!StartServer(options))
        return;
    if (!options.windowManager)
        return;
    Child& wm = *m_children.emplace_back(std::make_unique<Child>("openbox"));
    wm.pid = Launch({"openbox", "--sm-disable"}, m_display, wm.said);
    if (!wm.pid) {
        m_error = "openbox could not be started";
        return;
    }
    if (!WaitForWindowManager()) {
        const std::string gone = Gone();
        m_error = "openbox did not take over the display in time" + (gone.empty() ? "" : " (" + gone + ")");
    }
}

XvfbServer::~XvfbServer() {
    // Programs stop in reverse start order and the server last, so that clients do not lose their
    // display while shutting down.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        if ((*it)->ended.empty())
            Stop((*it)->pid);
    if (m_server.ended.empty())
        Stop(m_server.pid);
}

const std::string& XvfbServer::Child::Ended() {
    int status = 0;
    // waitpid returns 0 while the program runs. Once it has been reaped the stored text answers,
    // as a second wait could not find the pid again.
    if (pid <= 0 || !ended.empty() || waitpid(pid, &status, WNOHANG) != pid)
        return ended;
    ended = WIFSIGNALED(status) ? name + " was ended by signal " + std::to_string(WTERMSIG(status))
                                : name + " ended with status " + std::to_string(WEXITSTATUS(status));
    if (const std::string words = LastWords(); !words.empty())
        ended += ", saying \"" + words + "\"";
    return ended;
}

std::string XvfbServer::Gone() {
    std::string gone = m_server.Ended();
    for (const auto& child : m_children)
        if (const std::string& ended = child->Ended(); !ended.empty())
            gone += (gone.empty() ? "" : "; ") + ended;
    return gone;
}

bool XvfbServer::StartServer(const Options& options) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_error = "no pipe for Xvfb's display number";
        return false;
    }
    const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    // With -displayfd the server picks a free display and writes its number to the descriptor,
    // which has the same number in the child after fork. -noreset keeps the server from resetting
    // when its last client disconnects, as the probe connection below does.
    std::vector<std::string> argv{"Xvfb",      "-displayfd", std::to_string(pipeFds[1]),
                                  "-screen",   "0",          screen,
                                  "-nolisten", "tcp",        "-noreset"};
    if (!options.authFile.empty()) {
        argv.emplace_back("-auth");
        argv.push_back(options.authFile);
    }
    m_server.pid = Launch(argv, "", m_server.said, pipeFds[1]);
    // With the parent's write end closed, read reports end of file if Xvfb exits early, which ends
    // the loop below before the deadline.
    close(pipeFds[1]);
    std::string number;
    pollfd p{pipeFds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    // The number may arrive in pieces, so only the newline marks it complete: "12\n" becomes
    // ":12".
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (!m_server.pid || number.find('\n') == std::string::npos) {
        m_error = "Xvfb did not start (is the xvfb package installed?)";
        return false;
    }
    m_display = ":" + number.substr(0, number.find('\n'));
    return true;
}

bool XvfbServer::WaitForWindowManager() {
    xcb_connection_t* c = xcb_connect(m_display.c_str(), nullptr);
    // xcb_connect returns an object even on failure, and that too must be released with
    // xcb_disconnect.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owner(c, &xcb_disconnect);
    if (xcb_connection_has_error(c))
        return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // openbox maps windows before it has announced its conventions, and map requests made while it
    // starts can get lost. It is ready once it has framed a probe window (the probe's parent is no longer
    // the root) and published _NET_SUPPORTED; the map request is repeated until then.
    const xcb_atom_t supported = InternAtom(c, "_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE)
        return false;
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const auto managed = [&] {
        const auto tree = OwnReply(xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr));
        const auto attributes =
            OwnReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, probe), nullptr));
        const auto list = OwnReply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, supported, XCB_ATOM_ATOM, 0, 1), nullptr));
        return tree && tree->parent != screen->root && attributes &&
               attributes->map_state == XCB_MAP_STATE_VIEWABLE && list &&
               xcb_get_property_value_length(list.get()) > 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    bool ready = false;
    // Each round sends one map request and then polls for up to 200 ms, so a lost request is soon
    // repeated.
    while (!ready && std::chrono::steady_clock::now() < deadline) {
        xcb_map_window(c, probe);
        xcb_flush(c);
        ready = Eventually(managed, std::chrono::milliseconds(200));
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return ready;
}

pid_t XvfbServer::Spawn(const std::vector<std::string>& argv) {
    if (!Ok() || argv.empty())
        return 0;
    auto child = std::make_unique<Child>(argv.front());
    const pid_t pid = Launch(argv, m_display, child->said);
    child->pid = pid;
    // A child that did not start is dropped here, which closes its in-memory file.
    if (pid)
        m_children.push_back(std::move(child));
    return pid;
}
