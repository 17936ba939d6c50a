/*
 * Prepares the display that a test binary's widgets need, then runs the tests under one
 * QApplication. The order matters: the X server and the optional tray host come up first, then the
 * environment variables are set, because Qt reads them when the application object is built. The
 * server is owned here and only lent to the caller through `server`.
 */
#include "tests/ui/private_xserver_main.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

int RunTestsOnPrivateXServer(int argc, char** argv, const PrivateXServerOptions& options,
                             XvfbServer*& server) {
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<XvfbServer> owned;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        owned = std::make_unique<XvfbServer>(
            XvfbServer::Options{.width = 800, .height = 600, .windowManager = options.windowManager});
        if (!owned->Ok()) {
            std::fprintf(stderr, "%s: %s\n", options.name.c_str(), owned->Error().c_str());
            return 1;
        }
        // Spawn reports a failed start as 0. Returning early destroys `owned`, and `server` has
        // not been set yet.
        if (!options.trayHost.empty() && owned->Spawn(options.trayHost) == 0) {
            std::fprintf(stderr, "%s: %s could not be started\n", options.name.c_str(),
                         options.trayHost.front().c_str());
            return 1;
        }
        server = owned.get();
        qputenv("DISPLAY", owned->Display().c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    int result = 0;
    {
        // Gone before the server is, so that Qt never sees its display close.
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    // Cleared while `owned` is still alive, so the caller's pointer never outlasts the server.
    server = nullptr;
    // A failure on a desktop whose window manager or tray host died is the desktop's: say so.
    if (result != 0 && owned)
        if (const std::string gone = owned->Gone(); !gone.empty())
            std::fprintf(stderr, "%s: the desktop under the tests broke: %s\n", options.name.c_str(),
                         gone.c_str());
    return result;
}
