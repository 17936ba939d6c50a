#pragma once

#include "base/pictures.h"
#include "platform/desktop.h"
#include "screen/game_location.h"
#include "screen/input.h"
#include "screen/window_search.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Finds the browser window that shows the game and the game's origin inside it, once per scan cycle.
//
// Until the game has been located, the candidate is the top-most large ordinary window (never one of
// the program's own). When the game is not in it, the candidates below it are searched whole, top first,
// and the first that shows the game's anchor with the game area uncovered is taken instead; a candidate
// that did not show it is searched again only when it or a window above it changes, or after a while.
// Once the game is located and its origin point on the screen is not covered, the window is confirmed
// and kept while it exists, is visible and is not minimised. A cycle in which another window lies over
// any part of the game area fails, and the next one looks around the same place again.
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
    // and sets the location. Nothing (the location's origin (0, 0)) when the game is not there, is partly
    // covered, or the user holds the button.
    std::optional<GameLocation> Locate();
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

    // No other window lies above `window` over the screen rectangle `area`, as the stacking order says:
    // what is covered cannot be read, and a click there would land in the window on top.
    bool IsUncovered(WindowId window, const Rect& area);
    // A Ctrl+0 chord is due for the current window.
    bool ZoomResetPending() const { return m_zoomResetPending; }
    // The windows that could show the game, top first.
    std::vector<WindowInfo> CandidateWindows();
    static bool IsCandidate(const WindowInfo& window);
    // The first descendant whose title is not empty, contains every text of `include` and none of
    // `exclude`; kNoWindow when none.
    WindowId FindChildWindowByTitle(WindowId window, const std::vector<std::string>& include,
                                    const std::vector<std::string>& exclude, bool caseSensitive);
    // A browser that takes Ctrl+0 as "reset zoom".
    bool IsZoomBrowser(const WindowInfo& window);

private:
    // Searches `area` of the window capture for the anchor's three forms; sets the origin when found.
    bool SearchAnchor(const Rect& area);
    bool SearchAnchorAtOneToOne(const Rect& area);
    bool SearchAnchorScaled(const Rect& area, std::span<const double> scales);
    // The start screen's play button, by its edge, at one of `scales`.
    bool SearchPlayButtonScaled(const Rect& area, std::span<const double> scales);
    // The same at `scale` only, near the window pixel `at`.
    bool SearchPlayButtonAround(Point at, double scale);
    // The scale, 1 or one of the others, that the play button's rim is shown at, measured down the window
    // pixel `at`; `otherwise` when no rim is there.
    double PlayButtonScale(Point at, double otherwise);
    // Takes the origin that begins at (`left`, `top`), window coordinates, for a match at a scale.
    bool FoundScaled(const ScaledMatch& match, double left, double top);
    // The origin pixel begins at (`left`, `top`), window coordinates, in a game shown at `scale`.
    void SetOrigin(double left, double top, double scale);
    // Moves the origin of a game found at a scale above 1 by the fraction of a pixel that makes the 1:1
    // read of the whole game area exact, as the anchor alone may not tell it.
    void RefineOrigin(const Rect& window);
    // Searches the candidates below the top-most one whole; true when one shows the game.
    bool ProbeLowerCandidates(std::uint64_t now);
    // What FindPlayButton reads around the origin (inclusive, window coordinates), to be copied with the
    // cycle's search region.
    Rect PlayButtonReach() const;
    // The game pixels `offsets` (inclusive) from the one that begins at window point (`left`, `top`) of a
    // game shown at `scale`, read back at 1:1 into `out`; false when the window cannot be read.
    bool ReadAtOneToOne(double left, double top, double scale, const Rect& offsets, PixelImage& out);
    // The play button's label and rim show around an edge found in the window capture whose centre pixel
    // begins at (`left`, `top`), window coordinates, in a game shown at `scale`.
    bool PlayButtonShown(double left, double top, double scale);
    // Sends the zoom chord to a browser game window: focuses it first when another window has the
    // focus, and gives the focus back afterwards.
    void SendZoomResetToGame(std::uint64_t now);

    Desktop& m_desktop;
    WindowSearch m_search;
    // The play button's edge pictures, for the search in a neighbourhood read back at 1:1.
    PixelImage m_edgeTemplates[2];

    WindowId m_window = kNoWindow;
    Rect m_windowRect; // m_window's outer rectangle when FindGameWindow chose it
    GameLocation m_location;

    WindowId m_confirmedWindow = kNoWindow;
    bool m_found = false;
    int m_searchStep = 0;
    Point m_lastMatch;
    WindowId m_lastWindow = kNoWindow;
    bool m_started = false;
    std::uint64_t m_windowSeenTime = 0;
    Rect m_lastWindowRect;
    bool m_zoomResetPending = false;
    // The window that had the focus when the game's window was asked to take it for the zoom chord;
    // empty while no such request is outstanding.
    std::optional<WindowId> m_focusToRestore;
    std::uint64_t m_focusAskedTime = 0;
    std::uint64_t m_lastFoundTime = 0; // the game was last located in this window then; 0 for never
    std::uint64_t m_lastZoomTime = 0;  // the zoom chord was last sent then; 0 for never
    // The lower candidates searched in vain: what the desktop looked like around each then, and when.
    struct ProbedCandidate {
        std::vector<std::pair<WindowId, Rect>> scene; // the candidate and every window above it
        std::uint64_t time = 0;
    };
    std::map<WindowId, ProbedCandidate> m_probed;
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
};
