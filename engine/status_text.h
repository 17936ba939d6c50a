#pragma once

#include <string>

// The texts of the engine's status line, by their string ids.
enum class StatusText {
    GameNotFound = 503,   // "Game Not Found"
    Playing = 504,        // "Playing"
    Waiting = 505,        // " Waiting"
    NoMovesLeft = 506,    // "No moves left"
    Monitoring = 508,     // "Monitoring game...": watching without autoplay, or after a game
    MonitoringGame = 513, // "Monitoring game...": a game screen or an empty table in view
    NoColourMode = 517,   // "256 color mode is not supported"
    // No game window in a Wayland session: the browser runs natively there, out of sight.
    BrowserOnWayland = 520,
    // Autoplay holds its next move while a menu, dialog or window of the program's own is open.
    PausedForOwnWindow = 521,
    // The game shows smaller than its own pixels (a zoom below 100 %), which cannot be read.
    ShownTooSmall = 522,
    // The screen share ended under the program (a screen lock), which opens it again by itself.
    ShareReopening = 523,
};

const char* StatusString(StatusText id);
