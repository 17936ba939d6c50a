#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// A private X server for a test or a benchmark: Xvfb on a display it picks itself, optionally with
// the openbox window manager, and any programs the test starts on it (a browser, say). Everything is
// stopped, by process id, when the object goes away, and dies with the test process if that crashes.
//
//     XvfbServer server({.width = 1280, .height = 1024, .windowManager = true});
//     ASSERT_TRUE(server.Ok()) << server.Error();
//     std::string problem;
//     auto desktop = X11Desktop::Connect(server.Display().c_str(), problem);
//     server.Spawn({"chromium", "--no-sandbox", "about:blank"});
class XvfbServer {
public:
    struct Options {
        int width = 1280;
        int height = 1024;
        bool windowManager = true;
        // The server lets in only the holders of this file's cookies (-auth); empty: anyone local.
        std::string authFile = {};
    };

    explicit XvfbServer(const Options& options);
    XvfbServer() : XvfbServer(Options{}) {}
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    // ":N", for DISPLAY or xcb_connect.
    const std::string& Display() const { return m_display; }

    // Starts a program with DISPLAY set to this server; its output is kept from the terminal. 0 when it
    // cannot start.
    pid_t Spawn(const std::vector<std::string>& argv);

    // Which of the server, the window manager and the spawned programs have ended, and how, with the
    // last line each wrote to its error output ("openbox ended with status 1, saying \"...\""); empty
    // while all run. For a failing test's message: a helper that died explains what no timeout would.
    std::string Gone();

private:
    bool StartServer(const Options& options);
    bool WaitForWindowManager();

    // A program of ours on the server, and what it said on its error output (kept in memory).
    struct Child {
        explicit Child(std::string name);
        ~Child();
        Child(const Child&) = delete;
        Child& operator=(const Child&) = delete;
        // The last line it wrote to its error output.
        std::string LastWords() const;
        // Reaps the program if it has ended; how it ended (with its last words), or empty while it runs.
        const std::string& Ended();

        std::string name;
        pid_t pid = 0;
        int said = -1;
        std::string ended; // how it ended, once reaped: its pid is not ours to signal any more
    };

    std::string m_display;
    std::string m_error;
    Child m_server{"Xvfb"};
    std::vector<std::unique_ptr<Child>> m_children; // the window manager and spawned programs, in start order
};

// Polls `condition` every few milliseconds until it holds or `timeout` passes; for what the window
// manager and the server do asynchronously.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
