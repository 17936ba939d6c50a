#include "tests/ui/private_xserver_main.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

int RunTestsOnPrivateXServer(int argc, char** argv, const PrivateXServerOptions& options,
                             CXvfbServer*& server) {
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<CXvfbServer> owned;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        owned = std::make_unique<CXvfbServer>(
            CXvfbServer::Options{.width = 800, .height = 600, .windowManager = options.windowManager});
        if (!owned->Ok()) {
            std::fprintf(stderr, "%s: %s\n", options.name.c_str(), owned->Error().c_str());
            return 1;
        }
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
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    server = nullptr;
    return result;
}
