/*
 * Maps each status id to a fixed text. The switch has no default, so a compiler that warns about
 * unhandled enumerators can point out a new id without a text. The results are string literals, so
 * callers may keep the pointers and must not free them.
 */
#include "engine/status_text.h"

const char* StatusString(StatusText id) {
    switch (id) {
    case StatusText::GameNotFound:
        return "Game Not Found";
    case StatusText::Playing:
        return "Playing";
    case StatusText::Waiting:
        return " Waiting";
    case StatusText::NoMovesLeft:
        return "No moves left";
    // Two ids share this text, so code that must tell them apart has to compare ids.
    case StatusText::Monitoring:
    case StatusText::MonitoringGame:
        return "Monitoring game...";
    case StatusText::NoColourMode:
        return "256 color mode is not supported";
    case StatusText::ShownTooSmall:
        return "The game is shown smaller than 100 %, too small to read: set the browser's zoom to 100 %";
    case StatusText::PausedForOwnWindow:
        return "Paused while a menu or window of Twinfold Aide is open";
    case StatusText::ShareReopening:
        return "The screen share ended; opening it again...";
    case StatusText::BrowserOnWayland:
        return "The browser runs natively on Wayland, where no program can see its window: start Chromium "
               "with --ozone-platform=x11 or Firefox with MOZ_ENABLE_WAYLAND=0";
    }
    // Reached only by a value outside the enumerators.
    return "";
}
