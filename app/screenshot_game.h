#pragma once

#include "engine/game_session.h"
#include "platform/fake/fake_desktop.h"

#include <optional>
#include <string>

// A screenshot shown as the only window of an in-memory desktop, on which the object's own session works,
// so that the program's own locator finds the game in it and the scan reads it exactly as it reads the
// screen.
class ScreenshotGame {
public:
    explicit ScreenshotGame(const PixelImage& shot, const std::string& title = "screenshot");
    ScreenshotGame(const ScreenshotGame&) = delete;
    ScreenshotGame& operator=(const ScreenshotGame&) = delete;

    // Finds the game with the anchor pictures, one region of the window per cycle until all of it has
    // been searched, or takes the given origin of a game shown at `scale`. False when the game is not
    // there.
    bool Locate(std::optional<Point> origin = std::nullopt, double scale = 1);
    // The located game area as the scan captures it.
    bool CaptureGameArea(PixelImage& picture, int& bitsPerPixel);
    // One scan of the located game area.
    bool Scan();

    GameSession& Session() { return m_session; }

private:
    FakeDesktop m_desktop;
    GameSession m_session{m_desktop};
};
