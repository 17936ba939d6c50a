#pragma once

#include "platform/desktop.h"

#include <memory>
#include <string>

struct DesktopConnection {
    std::unique_ptr<Desktop> desktop; // empty when no desktop is available
    std::string problem;              // then one sentence saying why
};

// Opens the desktop the program runs on: the X11 display named by $DISPLAY.
DesktopConnection OpenDesktop();
