#pragma once

#include "platform/desktop.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the reset-zoom chord may do. While the user only watches, the chord goes once per new game window,
// and only when that browser has the focus of its own accord: a window pulled to the front would jump
// over the user's work, and keys typed meanwhile could land in it. During autoplay, when the program
// brings the game to the front for its clicks anyway, the first chord may ask the game's window for
// the focus, and the chord comes again when the game is lost in its window.
enum class ZoomLeeway {
    Watching,
    Playing,
};

// When the game's browser window is due the browsers' reset-zoom chord, Ctrl+0: once, three seconds
// after a browser window is first taken as the game's, and during autoplay again, at most once a minute
// and only into the focused window, when the game has not been located in its own window for a few
// seconds (its page may have been zoomed during play). The keys go to the focused window: during
// autoplay the game's window is asked to take the focus for the first chord and the focus goes back
// afterwards. This decides and moves the focus only; whoever holds the hands types the chord when
// ChordDue says so and then calls ChordSent.
class ZoomReset {
public:
    // The chord, in the order it is pressed.
    static constexpr std::array<Key, 2> kChord{Key::Control, Key::Digit0};

    explicit ZoomReset(Desktop& desktop) : m_desktop(desktop) {}

    // A browser window other than the last one was taken as the game's at `now`.
    void NewWindow(std::uint64_t now);
    // A lower candidate was taken as the game's window at `now`, in the middle of a cycle: the chord is
    // due for it, after one already due this cycle for the window above.
    void TakenByProbe(std::uint64_t now);
    // The game was located in its window at `now`.
    void Found(std::uint64_t now) { m_lastFoundTime = now; }
    // One locating cycle in `window`, where the game was (`found`) or was not located last: decides
    // whether the chord is due now, asking the window to take the focus first where `leeway` allows.
    void Cycle(WindowId window, bool found, std::uint64_t now, ZoomLeeway leeway);
    // The chord is to be typed now: the game's window has the focus.
    bool ChordDue() const { return m_chordDue; }
    // The chord was typed at `now`: the focus goes back to where it was.
    void ChordSent(std::uint64_t now);
    // A chord is due for the current window (at its first cycle with the focus, or three seconds on).
    bool Pending() const { return m_pending; }

    // A browser that takes Ctrl+0 as "reset zoom".
    bool IsZoomBrowser(const WindowInfo& window);
    // The first descendant whose title is not empty, contains every text of `include` and none of
    // `exclude`; kNoWindow when none.
    WindowId FindChildWindowByTitle(WindowId window, const std::vector<std::string>& include,
                                    const std::vector<std::string>& exclude, bool caseSensitive);

private:
    Desktop& m_desktop;
    WindowId m_window = kNoWindow; // the window the chord is due for
    bool m_pending = false;
    bool m_chordDue = false;
    bool m_takenByProbe = false; // since the cycle began
    std::uint64_t m_windowSeenTime = 0;
    // The window that had the focus when the game's window was asked to take it for the chord; empty
    // while no such request is outstanding.
    std::optional<WindowId> m_focusToRestore;
    std::uint64_t m_focusAskedTime = 0;
    std::uint64_t m_lastFoundTime = 0;  // the game was last located in this window then; 0 for never
    bool m_chordRepeats = false;        // the chord due is a repeat, not the window's first
    std::uint64_t m_lastRepeatTime = 0; // a repeat was last sent then; 0 for never
};
