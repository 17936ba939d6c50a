#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A session bus of its own that can start no service: nothing answers on it but what a test puts there.
class PrivateBus {
public:
    explicit PrivateBus(const std::string& folder) : m_socket(folder + "/bus") {
        const std::string config = folder + "/session.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << m_socket
                              << "</listen><auth>EXTERNAL</auth><servicedir>" << folder
                              << "</servicedir><policy context=\"default\"><allow send_destination=\"*\"/>"
                                 "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
        m_pid = ::fork();
        if (m_pid == 0) {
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
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists(m_socket))
                return true;
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string Address() const { return "unix:path=" + m_socket; }

private:
    std::string m_socket;
    pid_t m_pid = -1;
};
