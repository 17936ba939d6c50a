#pragma once

#include "support/private_bus.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gio/gio.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A D-Bus session bus of the test's own, which starts no service by itself, and stand-ins for the
// desktop's services on it, run by python3-dbusmock from a template (one of its own or a file of
// tests/platform/bus_mocks). Each stand-in writes the calls it takes to a log, one line each:
// "<time> Method arg arg...".

namespace bus_mock {

// Debian's own interpreter, which has python3-dbusmock, whatever else is first on the PATH.
inline constexpr const char* kPython = "/usr/bin/python3";
inline constexpr int kWaitSteps = 200;
inline constexpr std::chrono::milliseconds kWaitStep{10};

// Starts `argv` with `busAddress` as the session bus; -1 when it could not be started.
// `quiet`: its complaints (dbus-daemon's about its file limit) go nowhere.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& busAddress, bool quiet = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (const int none = quiet ? ::open("/dev/null", O_WRONLY) : -1; none >= 0)
            ::dup2(none, STDERR_FILENO);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

inline void End(pid_t& pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// Whether `name` has an owner on the bus at `address`.
inline bool NameOwned(const std::string& address, const char* name) {
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return owned;
}

} // namespace bus_mock

// One stand-in service, from its start until the object ends.
class BusMock {
public:
    // `busName` is the name the template claims, waited for; `parameters` a JSON object or empty.
    BusMock(const PrivateBus& bus, const std::string& busName, const std::string& templ,
            const std::filesystem::path& log, const std::string& parameters = {})
        : m_log(log), m_address(bus.Address()), m_name(busName) {
        std::vector<std::string> argv{bus_mock::kPython, "-m", "dbusmock", "--template", templ, "-l",
                                      log.string()};
        if (!parameters.empty()) {
            argv.emplace_back("-p");
            argv.push_back(parameters);
        }
        m_pid = bus_mock::Spawn(argv, m_address);
    }
    ~BusMock() { Stop(); }
    BusMock(const BusMock&) = delete;
    BusMock& operator=(const BusMock&) = delete;

    // Waits until the stand-in owns its name; false when it ended first or took too long.
    bool Ready() const {
        for (int i = 0; i < bus_mock::kWaitSteps * 2; ++i) {
            if (bus_mock::NameOwned(m_address, m_name.c_str()))
                return true;
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return false;
            std::this_thread::sleep_for(bus_mock::kWaitStep);
        }
        return false;
    }
    // Ends the stand-in; its name leaves the bus with it.
    void Stop() { bus_mock::End(m_pid); }

    // The calls taken so far, each "Method arg arg..." without its time.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            if (const auto space = line.find(' '); space != std::string::npos)
                calls.push_back(line.substr(space + 1));
        return calls;
    }

private:
    std::filesystem::path m_log;
    std::string m_address;
    std::string m_name;
    pid_t m_pid = -1;
};

// A mock template of this project's own, by file name.
inline std::string MockTemplate(const char* file) {
    return std::string(TWINFOLD_SOURCE_DIR) + "/tests/platform/bus_mocks/" + file;
}

// python3-dbusmock can be run here.
inline bool DbusmockInstalled() {
    const std::string command = std::string(bus_mock::kPython) + " -c 'import dbusmock' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}
