#pragma once

#include "tests/xserver/xvfb_server.h"

#include <string>
#include <vector>

// What a test binary whose widgets need a real X server asks of its private Xvfb.
struct PrivateXServerOptions {
    std::string name; // begins the one-line error when the server cannot be had
    bool windowManager = false;
    std::vector<std::string> trayHost; // started with the server when not empty
};

// The body of such a binary's main(): brings up the server, points Qt's xcb platform at it without a
// session bus (so that the tray icon is the X11 embedded kind that trayer hosts) and runs the tests,
// with `server` set while they run. Listing the tests needs no server. When tests fail, it also says
// which of the server's programs had died, if any.
int RunTestsOnPrivateXServer(int argc, char** argv, const PrivateXServerOptions& options,
                             XvfbServer*& server);
