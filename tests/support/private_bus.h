#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A session bus of its own that can start no service: nothing answers on it but what a test puts there.
// Anyone may listen to everything on it, so that a stand-in service can log what others sent.
class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& folder) : m_socket((folder / "bus").string()) {
        const std::string config = (folder / "session.conf").string();
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << m_socket
                              << "</listen><auth>EXTERNAL</auth><servicedir>" << folder.string()
                              << "</servicedir><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
        m_pid = ::fork();
        if (m_pid == 0) {
            // Its complaints (about its file limit) go nowhere.
            if (const int none = ::open("/dev/null", O_WRONLY); none >= 0)
                ::dup2(none, STDERR_FILENO);
            ::execlp("dbus-daemon", "dbus-daemon", "--config-file", config.c_str(), "--nofork",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~PrivateBus() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Waits for the bus's socket; false when the daemon could not start.
    bool Ready() const {
        for (int i = 0; i < kWaitSteps; ++i) {
            if (std::filesystem::exists(m_socket))
                return true;
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return false;
            std::this_thread::sleep_for(kWaitStep);
        }
        return false;
    }
    std::string Address() const { return "unix:path=" + m_socket; }

private:
    static constexpr int kWaitSteps = 200;
    static constexpr std::chrono::milliseconds kWaitStep{25};

    std::string m_socket;
    pid_t m_pid = -1;
};
