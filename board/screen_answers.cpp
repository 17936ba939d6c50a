// The game's screens other than the card table: prompts, end-of-game screens, pop-ups and the start
// screen. Each is recognised by a probe at a fixed point of the game area and answered by clicking
// its button (a board point); the view shows a picture of that button meanwhile.
#include "board/engine.h"
#include "board/game_screens.h"

#include <algorithm>

namespace {

// How far a probe's pixels may lie from the picture's and still match.
constexpr double kProbeDistance = 28.0;
// The dealing screen's probe is only a few pixels, so it is held closer.
constexpr double kDealingDistance = 25.0;

// A picture of part of a screen, with its top-left at a point of the game area (capture coordinates).
struct Probe {
    int picture = 0; // 0: no probe
    Point at;
    double distance = kProbeDistance;
};

enum class Answer {
    Click,   // click its button and show the button's picture
    Wait,    // nothing to click: the screen passes by itself
    NewGame, // an end of game: with play-again on, a new game (model reset, button clicked, picture)
    // The start screen: found by the locator's edge pictures rather than a probe, and answered like an
    // end of game, its play button clicked by the locator and only in autoplay.
    PlayButton,
};

struct ScreenRule {
    Screen screen;
    Probe probe{};
    Probe otherDrawing{}; // the same screen drawn a little differently, tried after `probe`
    Probe button{};       // when set, the screen is answered only once this shows as well
    Answer answer = Answer::Click;
    Point click{};                // the button, a board point
    int picture = 0;              // shown in the view instead of the table while the screen is answered
    int pause = 0;                // milliseconds before the next cycle
    int nextGamePause = 0;        // instead of `pause`, once a new game has been started
    bool hidesTable = false;      // the view draws no table behind it
    bool keepsStatus = false;     // the status text is left as it was
    bool handlesGameOver = false; // the game's own game over: a later end screen does not flag it again
    bool flagsFinished = false;   // with the mouse ours and no game over handled, the game ends
};

// Looked for in this order; the first in view is answered.
constexpr ScreenRule kScreens[] = {
    {.screen = Screen::TableCleared,
     .probe = {picture::kScreenTableCleared, {229, 293}},
     .click = {260, 295},
     .picture = picture::kOkButton,
     .pause = 1000},
    {.screen = Screen::TimeUp,
     .probe = {picture::kScreenNewGamePrompt, {210, 300}},
     .answer = Answer::NewGame,
     .click = {258, 303},
     .picture = picture::kNewGameButton,
     .pause = 1500,
     .nextGamePause = 7000},
    {.screen = Screen::CloseBoxPopup,
     .probe = {picture::kScreenCloseBox, {396, 175}},
     .click = {423, 179},
     .picture = picture::kCloseBoxButton,
     .pause = 1000},
    {.screen = Screen::CloseDiscPopup,
     .probe = {picture::kScreenCloseDisc, {385, 192}},
     .click = {415, 200},
     .picture = picture::kCloseBoxButton,
     .pause = 1000},
    {.screen = Screen::ClosePillPopup,
     .probe = {picture::kScreenClosePill, {380, 191}},
     .click = {415, 197},
     .picture = picture::kCloseBoxButton,
     .pause = 1000},
    {.screen = Screen::CloseButtonPopup,
     .probe = {picture::kScreenCloseButton, {373, 177}},
     .click = {410, 185},
     .picture = picture::kCloseBoxButton,
     .pause = 1000},
    {.screen = Screen::NewGameOffer,
     .probe = {picture::kScreenNewGameOffer, {157, 276}},
     .click = {205, 278},
     .picture = picture::kNewGameButton,
     .pause = 1000},
    {.screen = Screen::OutOfMoves,
     .probe = {picture::kScreenOutOfMoves, {164, 180}},
     .answer = Answer::NewGame,
     .click = {330, 300},
     .picture = picture::kNewGameButton,
     .pause = 200,
     .nextGamePause = 1000,
     .keepsStatus = true,
     .handlesGameOver = true},
    {.screen = Screen::BonusPrompt,
     .probe = {picture::kScreenPrompt, {233, 294}},
     .click = {260, 230},
     .picture = picture::kOkButton,
     .pause = 200,
     .hidesTable = true},
    {.screen = Screen::Tip,
     .probe = {picture::kScreenTip, {266, 154}},
     .click = {302, 160},
     .picture = picture::kOkButton,
     .pause = 200,
     .hidesTable = true},
    {.screen = Screen::Dealing,
     .probe = {picture::kScreenDealing, {169, 360}, kDealingDistance},
     .answer = Answer::Wait,
     .pause = 200,
     .hidesTable = true},
    {.screen = Screen::GameOver,
     .probe = {picture::kScreenGameOver, {234, 188}},
     .otherDrawing = {picture::kScreenGameOverShort, {236, 185}},
     .button = {picture::kScreenPlayAgain, {197, 277}},
     .answer = Answer::NewGame,
     .click = {250, 280},
     .picture = picture::kPlayAgainButton,
     .pause = 500,
     .nextGamePause = 1000,
     .hidesTable = true,
     .flagsFinished = true},
    // Found by the locator's edge pictures of its play button rather than by a probe.
    {.screen = Screen::Start,
     .answer = Answer::PlayButton,
     .picture = picture::kPlayButton,
     .pause = 500,
     .nextGamePause = 1000,
     .hidesTable = true,
     .flagsFinished = true},
};

} // namespace

void Engine::ShowScreenPicture(int resourceId) {
    std::lock_guard lock(m_lock);
    m_showScreenPicture = true;
    m_screenPicture.Release();
    m_screenPicture.LoadFromResource(resourceId);
}

// Counts an end-of-game screen once per appearance, however many cycles it stays in view.
void Engine::EndedGameScreen(bool ended) {
    if (ended && !m_onEndScreen)
        ++m_gamesEnded;
    m_onEndScreen = ended;
}

bool Engine::HandleScreens(const PixelImage& picture) {
    m_showScreenPicture = false;
    m_screenInView = Screen::None;
    auto shows = [&](const Probe& probe) {
        return probe.picture != 0 && m_reader.Shows(probe.picture, picture, probe.at, probe.distance);
    };
    auto inView = [&](const ScreenRule& rule) {
        if (rule.answer == Answer::PlayButton)
            return m_screen.FindPlayButton(false);
        return shows(rule.probe) || shows(rule.otherDrawing);
    };

    // The play-again ending: the model starts afresh and the view shows the button that started the
    // next game; without play-again the user decides.
    auto answerEndOfGame = [&](const ScreenRule& rule) {
        // The start screen shows before the first game too, so it does not count as a game's end.
        if (rule.answer == Answer::NewGame)
            EndedGameScreen(true);
        if (!m_playAgain) {
            SetStatus(StatusText::Monitoring);
            return;
        }
        ResetSession();
        if (rule.answer == Answer::NewGame)
            ClickAt(rule.click);
        else if (m_autoPlay)
            m_screen.FindPlayButton(true);
        ShowScreenPicture(rule.picture);
        m_gameFinished = false;
        m_actionDelay = rule.nextGamePause;
    };

    const auto found = std::find_if(std::begin(kScreens), std::end(kScreens), inView);
    if (found != std::end(kScreens)) {
        const ScreenRule& rule = *found;
        m_screenInView = rule.screen;
        if (!rule.keepsStatus)
            SetStatus(StatusText::MonitoringGame);
        if (rule.handlesGameOver)
            m_gameOverHandled = 1;
        if (rule.flagsFinished && m_playHint && m_gameOverHandled == 0)
            m_gameFinished = true;
        if (rule.hidesTable)
            m_drawBoard = false;
        m_actionDelay = rule.pause;
        if (rule.button.picture != 0 && !shows(rule.button))
            return false;

        switch (rule.answer) {
        case Answer::Click:
            ClickAt(rule.click);
            ShowScreenPicture(rule.picture);
            break;
        case Answer::Wait:
            break;
        case Answer::NewGame:
        case Answer::PlayButton:
            answerEndOfGame(rule);
            break;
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
