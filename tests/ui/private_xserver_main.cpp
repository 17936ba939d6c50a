#include "tests/ui/private_xserver_main.h"

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Set in the environment of the second run, so that a desktop that breaks again is a failure.
constexpr char kSecondRun[] = "TWINFOLD_TEST_DESKTOP_SECOND_RUN";

struct Run {
    int result = 0;
    std::string broken; // what went wrong with the server or its helpers, when something did
};

Run RunOnServer(int argc, char** argv, const PrivateXServerOptions& options, CXvfbServer*& server) {
    CXvfbServer owned({.width = 800, .height = 600, .windowManager = options.windowManager});
    if (!owned.Ok())
        return {.result = 1, .broken = owned.Error()};
    if (!options.trayHost.empty() && owned.Spawn(options.trayHost) == 0)
        return {.result = 1, .broken = options.trayHost.front() + " could not be started"};
    server = &owned;
    qputenv("DISPLAY", owned.Display().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    Run run;
    {
        // Gone before the server is, so that Qt never sees its display close.
        QApplication app(argc, argv);
        run.result = RUN_ALL_TESTS();
    }
    server = nullptr;
    if (run.result != 0)
        run.broken = owned.Gone();
    return run;
}

} // namespace

int RunTestsOnPrivateXServer(int argc, char** argv, const PrivateXServerOptions& options,
                             CXvfbServer*& server) {
    const std::vector<std::string> command(argv, argv + argc); // before Google Test takes its flags out
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }

    const Run run = RunOnServer(argc, argv, options, server);
    if (run.broken.empty())
        return run.result;
    const bool secondRun = std::getenv(kSecondRun) != nullptr;
    std::fprintf(stderr, "%s: the desktop under the tests broke: %s%s\n", options.name.c_str(),
                 run.broken.c_str(), secondRun ? "" : "; running them once more on a fresh one");
    if (secondRun)
        return 1;
    // A window manager or tray host that dies says nothing about the program, so the tests get one more
    // desktop; a failure on a desktop that stays whole stands as it is.
    setenv(kSecondRun, "1", 1);
    std::vector<char*> args;
    for (const std::string& a : command)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv("/proc/self/exe", args.data());
    std::fprintf(stderr, "%s: could not run the tests again: %s\n", options.name.c_str(),
                 std::strerror(errno));
    return 1;
}
