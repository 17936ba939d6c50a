// The scan: capture the game area, answer a game screen in view, or read the cards with the reader.
#include "board/engine.h"
#include "screen/input.h"
#include "screen/screen_capture.h"

namespace {

// A capture at this depth has a palette, whose colours the templates cannot be compared with.
constexpr int kPaletteBitsPerPixel = 8;
// Cycles without the anchor before the game window is looked for afresh.
constexpr int kWaitsBeforeNewSearch = 10;

} // namespace

bool Engine::ScanBoard(const Rect* gameRect) {
    if (!IsMouseFree(m_desktop)) {
        SetStatus(StatusText::Waiting);
        m_boardFound = false;
        return true;
    }
    PixelImage picture;
    int bitsPerPixel = 0;
    if (!gameRect || !m_screen.CaptureGameArea(*gameRect, picture, bitsPerPixel)) {
        m_boardFound = false;
        m_gameWnd = kNoWindow;
        const WindowId last = m_lastGameWnd;
        SetStatus(last == kNoWindow || !m_desktop.IsWindow(last) ? StatusText::GameNotFound
                                                                 : StatusText::Waiting);
        return true;
    }
    return ScanPicture(picture, bitsPerPixel);
}

bool Engine::ScanPicture(const PixelImage& picture, int bitsPerPixel) {
    std::lock_guard lock(m_lock);
    m_captureBitsPerPixel = bitsPerPixel;
    if (bitsPerPixel == kPaletteBitsPerPixel) {
        m_boardFound = false;
        m_gameWnd = kNoWindow;
        const WindowId last = m_lastGameWnd;
        SetStatus(last == kNoWindow || !m_desktop.IsWindow(last) ? StatusText::GameNotFound
                                                                 : StatusText::NoColourMode);
        return true;
    }
    if (HandleScreens(picture)) {
        m_boardFound = false;
        ClearHint();
        return true;
    }
    if (!m_boardFound) {
        // The anchor has been missing for a while: look for the game window afresh.
        if (m_waitCount > kWaitsBeforeNewSearch)
            m_gameWnd = kNoWindow;
        return true;
    }

    const int count = m_reader.ReadCards(picture, m_current, m_cellAvailable);
    if (count == 0) {
        SetStatus(StatusText::MonitoringGame);
        m_boardFound = false;
        return true;
    }
    m_current.meter = m_reader.ReadMeter(picture);
    return true;
}
