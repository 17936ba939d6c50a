#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Keeps the desktop from blanking or locking the screen while the program plays unattended: a locked
// screen ends a screen share and takes every click.
class IdleInhibitor {
public:
    virtual ~IdleInhibitor() = default;
    // Asks the desktop to keep the screen on; true once it does. A hold in force is kept, not asked
    // for again.
    virtual bool Hold() = 0;
    // Lets the desktop blank the screen again; nothing happens when nothing is held.
    virtual void Release() = 0;
    // A hold is in force: asked for, and not refused since.
    virtual bool Holding() = 0;
    // How the screen is kept awake on this desktop, or why it cannot be, in words for the trace.
    virtual std::string Words() const = 0;
};
