// The scan: capture the game area, answer a game screen in view, or read the cards with the reader.
#include "engine/engine.h"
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

void Engine::ShowScreenPicture(int resourceId) {
    std::lock_guard lock(m_lock);
    m_showScreenPicture = true;
    m_screenPicture.Release();
    m_screenPicture.LoadFromResource(resourceId);
}

bool Engine::HandleScreens(const PixelImage& picture) {
    m_showScreenPicture = false;
    m_screenInView = Screen::None;
    const std::optional<ScreenAnswer> found = m_screenAnswers.Look(picture, m_reader, m_screen);
    if (!found) {
        m_screenAnswers.EndScreenInView(false);
        if (m_screen.GetOrigin() == Point{0, 0}) {
            SetStatus(StatusText::Waiting);
            ++m_waitCount;
            m_boardFound = false;
            return false;
        }
        SetStatus(!m_gameFinished && m_autoPlay ? StatusText::Playing : StatusText::Monitoring);
        m_boardFound = true;
        m_drawBoard = true;
        return false;
    }

    const ScreenAnswer& answer = *found;
    m_screenInView = answer.screen;
    if (answer.status)
        SetStatus(*answer.status);
    if (answer.handlesGameOver)
        m_gameOverHandled = 1;
    if (answer.flagsFinished && m_clicksAllowed && m_gameOverHandled == 0)
        m_gameFinished = true;
    if (answer.hidesTable)
        m_drawBoard = false;
    m_actionDelay = answer.pause;
    if (!answer.ready)
        return false;

    using Kind = ScreenAnswer::Kind;
    switch (answer.kind) {
    case Kind::Click:
        ClickAt(answer.click);
        ShowScreenPicture(answer.picture);
        return true;
    case Kind::Wait:
        return true;
    case Kind::NewGame:
    case Kind::PlayButton:
        break;
    }

    // An end of game with play-again on: the model starts afresh and the view shows the button that
    // started the next game; without play-again the user decides.
    if (answer.kind == Kind::NewGame)
        m_screenAnswers.EndScreenInView(true);
    if (!m_playAgain) {
        SetStatus(StatusText::Monitoring);
        return true;
    }
    ResetSession();
    if (answer.kind == Kind::NewGame)
        ClickAt(answer.click);
    else if (m_autoPlay)
        m_screen.FindPlayButton(true);
    ShowScreenPicture(answer.picture);
    m_gameFinished = false;
    m_actionDelay = answer.nextGamePause;
    return true;
}
