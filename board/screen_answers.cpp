// The game's screens other than the card table: prompts, end-of-game screens, pop-ups and the start
// screen. Each is recognised by one probe at a fixed point of the game area and answered by clicking
// its button (a board point); the view shows a picture of that button meanwhile.
#include "board/twinfold_board.h"

namespace {

constexpr double kScreenDistance = 28.0;

// Pictures of the buttons the program answers.
constexpr int kCloseBoxPicture = picture::kCloseBoxButton;
constexpr int kNewGamePicture = picture::kNewGameButton;
constexpr int kPlayAgainPicture = picture::kPlayAgainButton;
constexpr int kPlayPicture = picture::kPlayButton;
constexpr int kOkPicture = picture::kOkButton;

// Prompts and pop-ups that are answered with one click and a pause.
struct SimpleScreen {
    int row;
    int probe;
    Point at;
    Point click;
    int picture;
};

const SimpleScreen kPopups[] = {
    {3, picture::kScreenCloseBox, {396, 175}, {423, 179}, kCloseBoxPicture},
    {4, picture::kScreenCloseDisc, {385, 192}, {415, 200}, kCloseBoxPicture},
    {5, picture::kScreenClosePill, {380, 191}, {415, 197}, kCloseBoxPicture},
    {6, picture::kScreenCloseButton, {373, 177}, {410, 185}, kCloseBoxPicture},
    {7, picture::kScreenNewGameOffer, {157, 276}, {205, 278}, kNewGamePicture},
};

} // namespace

void CTwinfoldBoard::ShowScreenPicture(int resourceId) {
    std::lock_guard lock(m_lock);
    m_showScreenPicture = true;
    m_screenPicture.Release();
    m_screenPicture.LoadFromResource(resourceId);
}

// Counts an end-of-game screen once per appearance, however many cycles it stays in view.
void CTwinfoldBoard::EndedGameScreen(bool ended) {
    if (ended && !m_onEndScreen)
        ++m_gamesEnded;
    m_onEndScreen = ended;
}

bool CTwinfoldBoard::HandleScreens(const CExtBitmap& picture) {
    m_showScreenPicture = false;
    m_screenRow = 0;
    auto shows = [&](int resourceId, Point at, double distance = kScreenDistance) {
        return Misc(resourceId).MatchesAt(picture, at.x, at.y, kTemplateKey, distance);
    };
    // The view shows the button that started the next game: PLAY AGAIN, or PLAY on the start screen.
    auto nextGameStarted = [&](int buttonPicture) {
        ShowScreenPicture(buttonPicture);
        m_gameFinished = false;
        m_actionDelay = 1000;
    };
    auto flagFinishedGame = [&] {
        if (m_playHint && m_gameOverHandled == 0)
            m_gameFinished = true;
    };

    // Row 1: the table is cleared, an OK prompt.
    if (shows(picture::kScreenTableCleared, {229, 293})) {
        m_screenRow = 1;
        SetStatus(StatusText::MonitoringGame);
        m_actionDelay = 1000;
        ClickAt({260, 295});
        ShowScreenPicture(kOkPicture);
        return true;
    }
    // Row 2: a New Game prompt.
    if (shows(picture::kScreenNewGamePrompt, {210, 300})) {
        m_screenRow = 2;
        EndedGameScreen(true);
        SetStatus(StatusText::MonitoringGame);
        m_actionDelay = 1500;
        if (m_playAgain) {
            ResetSession();
            ClickAt({258, 303});
            ShowScreenPicture(kNewGamePicture);
            m_gameFinished = false;
            m_actionDelay = 7000;
        } else {
            SetStatus(StatusText::Monitoring);
        }
        return true;
    }
    // Rows 3 to 7: pop-ups with a close box, and a New Game offer.
    for (const SimpleScreen& s : kPopups)
        if (shows(s.probe, s.at)) {
            m_screenRow = s.row;
            SetStatus(StatusText::MonitoringGame);
            m_actionDelay = 1000;
            ClickAt(s.click);
            ShowScreenPicture(s.picture);
            return true;
        }
    // Row 8: game over, with a New Game button.
    if (shows(picture::kScreenOutOfMoves, {164, 180})) {
        m_screenRow = 8;
        EndedGameScreen(true);
        m_actionDelay = 200;
        m_gameOverHandled = 1;
        if (m_playAgain) {
            ResetSession();
            ClickAt({330, 300});
            ShowScreenPicture(kNewGamePicture);
            m_gameFinished = false;
            m_actionDelay = 1000;
        } else {
            SetStatus(StatusText::Monitoring);
        }
        return true;
    }
    // Row 9: a prompt answered away from its own OK button.
    if (shows(picture::kScreenPrompt, {233, 294})) {
        m_screenRow = 9;
        SetStatus(StatusText::MonitoringGame);
        ClickAt({260, 230});
        m_drawBoard = false;
        m_actionDelay = 200;
        ShowScreenPicture(kOkPicture);
        return true;
    }
    // Row 10: another OK prompt.
    if (shows(picture::kScreenTip, {266, 154})) {
        m_screenRow = 10;
        SetStatus(StatusText::MonitoringGame);
        ClickAt({302, 160});
        ShowScreenPicture(kOkPicture);
        m_drawBoard = false;
        m_actionDelay = 200;
        return true;
    }
    // Row 11: a passing screen; only wait.
    if (shows(picture::kScreenDealing, {169, 360}, 25.0)) {
        m_screenRow = 11;
        SetStatus(StatusText::MonitoringGame);
        m_drawBoard = false;
        m_actionDelay = 200;
        return true;
    }
    // Row 12: the end of the game, with Play Again once its button has appeared.
    if (shows(picture::kScreenGameOver, {234, 188}) || shows(picture::kScreenGameOverShort, {236, 185})) {
        m_screenRow = 12;
        SetStatus(StatusText::MonitoringGame);
        flagFinishedGame();
        m_drawBoard = false;
        m_actionDelay = 500;
        if (!shows(picture::kScreenPlayAgain, {197, 277}))
            return false;
        EndedGameScreen(true);
        if (m_playAgain) {
            ResetSession();
            ClickAt({250, 280});
            nextGameStarted(kPlayAgainPicture);
        } else {
            SetStatus(StatusText::Monitoring);
        }
        return true;
    }
    // Row 13: the start screen with the game's play button.
    if (m_screen.FindPlayButton(false)) {
        m_screenRow = 13;
        SetStatus(StatusText::MonitoringGame);
        flagFinishedGame();
        m_drawBoard = false;
        m_actionDelay = 500;
        if (m_playAgain) {
            ResetSession();
            if (m_autoPlay)
                m_screen.FindPlayButton(true);
            nextGameStarted(kPlayPicture);
        } else {
            SetStatus(StatusText::Monitoring);
        }
        return true;
    }

    EndedGameScreen(false);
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
