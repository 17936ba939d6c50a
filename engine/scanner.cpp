// The scan: capture the game area, answer a game screen in view, or read the cards with the reader.
#include "engine/scanner.h"

#include "screen/input.h"

namespace {

// A capture at this depth has a palette, whose colours the templates cannot be compared with.
constexpr int kPaletteBitsPerPixel = 8;
// Cycles without the anchor before the game window is looked for afresh.
constexpr int kWaitsBeforeNewSearch = 10;

} // namespace

Scanner::Scanner(Desktop& desktop) : m_desktop(desktop), m_locator(desktop) {}

StatusText Scanner::LostWindowStatus(WindowId last, StatusText whileThere) const {
    return last == kNoWindow || !m_desktop.IsWindow(last) ? StatusText::GameNotFound : whileThere;
}

WindowCheck Scanner::CheckGameWindow(WindowId known, WindowId last) {
    WindowCheck check;
    if (known != kNoWindow && m_desktop.IsWindow(known)) {
        check.stillThere = true;
        return check;
    }
    if (m_locator.FindGameWindow())
        check.found = m_locator.GetWindow();
    if (check.found == kNoWindow) {
        check.status = LostWindowStatus(last, StatusText::Waiting);
        return check;
    }
    if (!m_locator.Location().Located())
        check.status = StatusText::Waiting;
    return check;
}

ScanResult Scanner::Scan(const Rect* gameArea, const ScanFacts& facts) {
    ScanResult result;
    if (!IsMouseFree(m_desktop)) {
        result.status = StatusText::Waiting;
        result.boardFound = false;
        return result;
    }
    PixelImage picture;
    int bitsPerPixel = 0;
    if (!gameArea || !CaptureGameArea(m_desktop, m_locator.Location(), *gameArea, picture, bitsPerPixel)) {
        result.boardFound = false;
        result.dropGameWindow = true;
        result.status = LostWindowStatus(facts.lastGameWindow, StatusText::Waiting);
        return result;
    }
    return ScanPicture(picture, bitsPerPixel, facts);
}

ScanResult Scanner::ScanPicture(const PixelImage& picture, int bitsPerPixel, const ScanFacts& facts) {
    ScanResult result;
    result.bitsPerPixel = bitsPerPixel;
    if (bitsPerPixel == kPaletteBitsPerPixel) {
        result.boardFound = false;
        result.dropGameWindow = true;
        result.status = LostWindowStatus(facts.lastGameWindow, StatusText::NoColourMode);
        return result;
    }
    if (HandleScreens(picture, facts, result)) {
        result.boardFound = false;
        result.clearHint = true;
        return result;
    }
    if (!result.boardFound.value_or(facts.boardFound)) {
        // The anchor has been missing for a while: look for the game window afresh.
        if (facts.waitCount + (result.countWait ? 1 : 0) > kWaitsBeforeNewSearch)
            result.dropGameWindow = true;
        return result;
    }

    BoardState current = facts.current;
    std::array<int, 2> cells = facts.cellAvailable;
    const int count = m_reader.ReadCards(picture, current, cells);
    if (count == 0) {
        result.status = StatusText::MonitoringGame;
        result.boardFound = false;
        result.current = current;
        result.cellAvailable = cells;
        return result;
    }
    current.meter = m_reader.ReadMeter(picture);
    result.current = current;
    result.cellAvailable = cells;
    return result;
}

bool Scanner::HandleScreens(const PixelImage& picture, const ScanFacts& facts, ScanResult& result) {
    result.showScreenPicture = false;
    result.screenInView = GameScreen::None;
    const std::optional<GameScreenAnswer> found = m_answers.Look(picture, m_reader, m_locator);
    if (!found) {
        m_answers.EndScreenInView(false);
        if (!m_locator.Location().Located()) {
            result.status = StatusText::Waiting;
            result.countWait = true;
            result.boardFound = false;
            return false;
        }
        result.status = !facts.gameFinished && facts.autoplay ? StatusText::Playing : StatusText::Monitoring;
        result.boardFound = true;
        result.drawBoard = true;
        return false;
    }

    const GameScreenAnswer& answer = *found;
    result.screenInView = answer.screen;
    if (answer.status)
        result.status = *answer.status;
    const bool gameOverHandled = facts.gameOverHandled || answer.handlesGameOver;
    result.gameOverHandled = answer.handlesGameOver;
    // A run that begins on the start screen ends no game there: its PLAY deals the game to be played,
    // with play-again off too.
    const bool opensTheRun =
        answer.kind == GameScreenAnswer::Kind::PlayButton && facts.autoplay && !facts.tableSeen;
    if (answer.flagsFinished && facts.clicksAllowed && !gameOverHandled && !opensTheRun)
        result.gameFinished = true;
    if (answer.hidesTable)
        result.drawBoard = false;
    result.actionDelayMs = answer.pause;
    if (!answer.ready)
        return false;

    using Kind = GameScreenAnswer::Kind;
    switch (answer.kind) {
    case Kind::Click:
        result.click = answer.click;
        result.showScreenPicture = true;
        result.screenPicture = answer.picture;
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
        m_answers.EndScreenInView(true);
    if (!facts.playAgain && !opensTheRun) {
        result.status = StatusText::Monitoring;
        return true;
    }
    result.newGame = true;
    if (answer.kind == Kind::NewGame)
        result.click = answer.click;
    else if (facts.autoplay)
        result.playButtonFace = m_locator.FindPlayButton();
    result.showScreenPicture = true;
    result.screenPicture = answer.picture;
    result.gameFinished = false;
    result.actionDelayMs = answer.nextGamePause;
    return true;
}
