/*
 * Shows a picture at the top left of a window on an in-memory desktop and lets a game session work
 * on it as on a screen. The constructor sets up the desktop and window, and Locate must find the
 * game before CaptureGameArea or Scan has an area to read.
 */
#include "app/screenshot_game.h"

#include <algorithm>

namespace {

// A window smaller than this is never taken for a browser; a small picture sits in a larger one.
constexpr int kMinimumWidth = 451;
constexpr int kMinimumHeight = 401;
constexpr int kLocatingCycles = 6;

} // namespace

// A 300 by 200 picture gets a 451 by 401 window on a 452 by 402 desktop.
ScreenshotGame::ScreenshotGame(const PixelImage& shot, const std::string& title)
    : m_desktop(std::max(shot.Width(), kMinimumWidth) + 1, std::max(shot.Height(), kMinimumHeight) + 1, 0) {
    const WindowId window = m_desktop.AddWindow(
        {.title = title,
         .rect = {0, 0, std::max(shot.Width(), kMinimumWidth), std::max(shot.Height(), kMinimumHeight)},
         .fill = 0});
    m_desktop.Draw(window, shot, {0, 0});
}

bool ScreenshotGame::Locate(std::optional<Point> origin, double scale) {
    if (!m_session.FindGame())
        return false;
    if (origin)
        return m_session.Locate(origin, scale);
    for (int cycle = 0; cycle < kLocatingCycles; ++cycle)
        if (m_session.Locate())
            return true;
    return false;
}

bool ScreenshotGame::CaptureGameArea(PixelImage& picture, int& bitsPerPixel) {
    return m_session.CaptureGameArea(picture, bitsPerPixel);
}

bool ScreenshotGame::Scan() {
    return m_session.Scan();
}
