#pragma once

#include "platform/desktop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Which window shows the game. Until the game has been located, the candidate is the top-most large
// ordinary window (never one of the program's own); once the game is located and its origin point on
// the screen is not covered, the window is confirmed and kept while it exists, is visible and is not
// minimised. The lower candidates are searched only when the top one does not show the game, and one
// searched in vain only again when it or a window above it changes, or after a while.
class WindowChoice {
public:
    // The windows above one, each with its outer rectangle, top first.
    using Scene = std::vector<std::pair<WindowId, Rect>>;

    explicit WindowChoice(Desktop& desktop) : m_desktop(desktop) {}

    static bool IsCandidate(const WindowInfo& window);
    // The windows that could show the game, top first.
    std::vector<WindowInfo> CandidateWindows();
    // The game window for a cycle: the confirmed one while it is usable, else the top-most candidate,
    // or, while the game is located at `origin` (window coordinates), the one it was located in,
    // `lastWindow`. Nothing when there is none, or when the game was located and its window is now
    // covered or lost.
    std::optional<WindowInfo> Choose(Point origin, WindowId lastWindow);
    // No other window lies above `window` over the screen rectangle `area`, as the stacking order says:
    // what is covered cannot be read, and a click there would land in the window on top.
    bool IsUncovered(WindowId window, const Rect& area);
    // The window the game was confirmed in; kNoWindow while there is none.
    WindowId Confirmed() const { return m_confirmedWindow; }
    // Asks `showsGame` about every candidate below `top` that has changed since it was last asked (or
    // was asked a while ago), with the visible windows above it, top first: true when the candidate
    // shows the game uncovered, which is then returned.
    std::optional<WindowInfo>
    ProbeBelow(WindowId top, std::uint64_t now,
               const std::function<bool(const WindowInfo&, const Scene&)>& showsGame);

private:
    bool IsOpenCandidate(const WindowInfo& window) const;

    Desktop& m_desktop;
    WindowId m_confirmedWindow = kNoWindow;
    // The lower candidates searched in vain: what the desktop looked like around each then, and when.
    struct ProbedCandidate {
        Scene scene; // the candidate and every window above it
        std::uint64_t time = 0;
    };
    std::map<WindowId, ProbedCandidate> m_probed;
};

// The window's class, either half of it, contains `text`.
bool ClassContains(const WindowInfo& window, const char* text);
