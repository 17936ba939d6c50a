#pragma once

#include "base/pictures.h"
#include "platform/desktop.h"
#include "screen/anchor_search.h"
#include "screen/game_location.h"
#include "screen/play_button.h"
#include "screen/window_choice.h"
#include "screen/window_search.h"
#include "screen/zoom_reset.h"

#include <cstdint>
#include <map>
#include <optional>

// Finds the browser window that shows the game and the game's origin inside it, once per scan cycle.
//
// The window comes from the WindowChoice: the top-most candidate until the game is located, the
// confirmed one after. Each cycle searches one region of it for the anchor (AnchorSearch), around the
// last match once the game is found; when the game is not in the top-most candidate, the candidates
// below it are searched whole, and the first that shows the game uncovered is taken instead. A cycle in
// which another window lies over any part of the game area fails, and the next one looks around the
// same place again. Each cycle also tells when the browser's reset-zoom chord is due (ZoomReset); the
// locator presses nothing itself.
//
// The discovery's state, its window capture and its templates belong to the instance, which works on
// the desktop it is given; two instances share nothing. An instance takes no lock: its FindGameWindow,
// Locate and FindPlayButton must never run on two threads at once. The engine serialises its callers.
class GameLocator {
public:
    // Template resources of the game's anchor and of its play button.
    static constexpr int kAnchorFirst = picture::kGameAnchor;
    static constexpr int kAnchorSecond = picture::kGameAnchorSecond;
    static constexpr int kAnchorThird = picture::kGameAnchorThird;
    static constexpr int kPlayButtonEdge = picture::kPlayButtonEdge;
    static constexpr int kPlayButtonEdgeSecond = picture::kPlayButtonEdgeSecond;

    explicit GameLocator(Desktop& desktop);
    GameLocator(const GameLocator&) = delete;
    GameLocator& operator=(const GameLocator&) = delete;

    // Sets the game window: the confirmed one while it is usable, else the top-most candidate. False
    // when there is none, or when the game was located and its window is now covered or lost.
    bool FindGameWindow();
    // One locating cycle: finds the window, takes its capture, searches one region of it for the anchor
    // and sets the location; the reset-zoom chord is found due as `leeway` allows. Nothing (the
    // location's origin (0, 0)) when the game is not there, is partly covered, or the user holds the
    // button.
    std::optional<GameLocation> Locate(ZoomLeeway leeway = ZoomLeeway::Watching);
    // Takes `origin` (window coordinates) as the game's place in the game window, shown at `scale`,
    // instead of searching for the anchor, for a caller that is told where the game is; refreshes the
    // window capture as a locating cycle does. At a scale above 1 `origin` is the pixel under the
    // origin's centre, as the location gives it, and the read is fitted to the fraction of a pixel.
    // Nothing (origin (0, 0)) when there is no window.
    std::optional<GameLocation> LocateAt(Point origin, double scale = 1);
    // Looks for the game's play button near the origin in the last cycle's capture, at the scale the game
    // was found at. When found, the screen pixels that lie wholly on its face, in window coordinates;
    // the locator itself presses nothing.
    std::optional<Rect> FindPlayButton();

    // Where the game was last located; its origin is (0, 0) while the game is not located, and its
    // scale the last one the game was found at (1 before).
    const GameLocation& Location() const { return m_location; }
    // The window looked at: the game's, or the candidate of the last cycle.
    WindowId GetWindow() const { return m_window; }
    // The search in the game window, with its capture and templates.
    WindowSearch& Search() { return m_search; }
    // The choice of the game's window.
    WindowChoice& Windows() { return m_windows; }

    // The game's emblem was seen lately in the window looked at smaller than 1:1 (a zoom below 100 %),
    // and the game is not found: it cannot be read there.
    bool ShownTooSmall() const { return m_smallerSeen.has_value(); }

    // A reset-zoom chord is due for the current window.
    bool ZoomResetPending() const { return m_zoom.Pending(); }
    // The last cycle found the chord due now, the game's window focused: the caller types
    // ZoomReset::kChord and then calls ZoomChordSent.
    bool ZoomChordDue() const { return m_zoom.ChordDue(); }
    // The chord was typed: the focus goes back where it was.
    void ZoomChordSent() { m_zoom.ChordSent(m_desktop.NowMs()); }

private:
    // Takes what the anchor search found as the game's origin, measured where it is shown at a scale;
    // false, the location unchanged, when the picture does not bear the match out.
    bool Take(const AnchorMatch& match);
    // The origin pixel begins at (`left`, `top`), window coordinates, in a game shown at `scale`.
    void SetOrigin(double left, double top, double scale);
    // Searches the candidates below the top-most one whole; true when one shows the game.
    bool ProbeLowerCandidates(std::uint64_t now);

    Desktop& m_desktop;
    WindowSearch m_search;
    PlayButtonSearch m_playButton;
    AnchorSearch m_anchors;
    WindowChoice m_windows;
    ZoomReset m_zoom;

    WindowId m_window = kNoWindow;
    Rect m_windowRect; // m_window's outer rectangle when FindGameWindow chose it
    GameLocation m_location;

    bool m_found = false;
    int m_searchStep = 0;
    Point m_lastMatch;
    WindowId m_lastWindow = kNoWindow;
    Rect m_lastWindowRect;
    // The region steps that found nothing in the window as it was, each with the fingerprint of what it
    // searched. A step is not searched again while the window shows the same pixels there at the same
    // place, size and scale: where the desktop tells picture versions, while the version stays (and
    // nothing is copied), else while the copy's fingerprint stays.
    struct FruitlessSteps {
        WindowId window = kNoWindow;
        Rect windowRect;
        double scale = 1;
        std::optional<std::uint64_t> pictureVersion;
        std::map<int, std::uint64_t> steps;
    };
    FruitlessSteps m_fruitless;
    // When the emblem was last seen smaller than 1:1 in the window looked at, in a region that found
    // nothing at 1:1 or larger.
    std::optional<std::uint64_t> m_smallerSeen;
};
