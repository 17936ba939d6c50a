#pragma once

#include "base/geometry.h"
#include "engine/hands.h"
#include "engine/stop_reason.h"

#include <cstdint>
#include <optional>

class Desktop;

// What the rules look at besides the pointer and the buttons.
struct RuleFacts {
    bool userPressed = false;     // a button of the user's came down around a press of ours
    bool gameFinished = false;    // a game ended while we played, and no rule has seen it yet
    bool playsAgain = true;       // the next game starts by itself
    bool gameOverHandled = false; // the game's own game over was answered
    bool gameWindowShown = true;  // the last game window is there, shown and not minimised
    bool ourPressDown = false;    // a press of ours holds the primary button: it is no hold of the user's
    bool ownWindowOpen = false;   // a menu or window of the program's own is open: a hold is the user's there
    int unansweredClicks = 0;     // moves clicked in a row on a table that did not change
    bool watchPointer = false;    // a move of the user's pointer between our clicks stops autoplay
    bool userMoved = false;       // and the user moved it while a click of ours had it
    std::optional<PointerAtRest> pointer; // where the pointer is and where our last click left it
};

// The rules that end autoplay, evaluated on the user-interface side every 200 ms while the worker
// runs. The hold-to-stop state belongs to the object: it survives stopping and starting autoplay.
class AutoplayRules {
public:
    // The rules read the clock, the pointer and the buttons of `desktop`, which outlives them.
    explicit AutoplayRules(Desktop& desktop) : m_desktop(desktop) {}

    // One progress tick. `cycles` is what the worker's cycle counter held (the caller swaps it with 0).
    // The game-end and window rules apply only after a tick that followed at least one worker cycle;
    // the button is sampled on every tick, so that a hold is timed from when it began even while the
    // worker waits out a long step.
    StopReason ProgressTick(const RuleFacts& facts, int cycles);

private:
    // The user moved the pointer away from where our last click left it.
    bool PointerMoved(const RuleFacts& facts);

    Desktop& m_desktop;
    // Where the button was held and since when, kept across ticks.
    Point m_holdAnchor;
    std::uint64_t m_holdSince = 0;
    bool m_holdStarted = false;
    // Where the pointer rests between our clicks, and which click left it there. A menu or window of the
    // program's own takes the pointer elsewhere: its place afterwards is the new rest.
    std::optional<Point> m_pointerRest;
    std::uint64_t m_restClick = 0;
    bool m_restAfterOwnWindow = false;
};
