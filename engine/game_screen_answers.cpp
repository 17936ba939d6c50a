// The game's screens other than the card table: prompts, end-of-game screens, pop-ups and the start
// screen. Each is recognised by a probe at a fixed point of the game area and answered by clicking
// its button (a board point); the view shows a picture of that button meanwhile.
#include "engine/game_screen_answers.h"

#include <algorithm>
#include <iterator>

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

using Answer = GameScreenAnswer::Kind;

struct ScreenRule {
    GameScreen screen;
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
    {.screen = GameScreen::TableCleared,
     .probe = {picture::kScreenTableCleared, {229, 293}},
     .click = {260, 295},
     .picture = picture::kOkButton,
     .pause = 1000},
    {.screen = GameScreen::TimeUp,
     .probe = {picture::kScreenNewGamePrompt, {210, 300}},
     .answer = Answer::NewGame,
     .click = {258, 303},
     .picture = picture::kNewGameButton,
     .pause = 1500,
     .nextGamePause = 7000},
    {.screen = GameScreen::CloseBoxPopup,
     .probe = {picture::kScreenCloseBox, {396, 175}},
     .click = {423, 179},
     .picture = picture::kCloseBoxButton,
     .pause = 1000},
    {.screen = GameScreen::CloseDiscPopup,
     .probe = {picture::kScreenCloseDisc, {385, 192}},
     .click = {415, 200},
     .picture = picture::kCloseBoxButton,
     .pause = 1000},
    {.screen = GameScreen::ClosePillPopup,
     .probe = {picture::kScreenClosePill, {380, 191}},
     .click = {415, 197},
     .picture = picture::kCloseBoxButton,
     .pause = 1000},
    {.screen = GameScreen::CloseButtonPopup,
     .probe = {picture::kScreenCloseButton, {373, 177}},
     .click = {410, 185},
     .picture = picture::kCloseBoxButton,
     .pause = 1000},
    {.screen = GameScreen::NewGameOffer,
     .probe = {picture::kScreenNewGameOffer, {157, 276}},
     .click = {205, 278},
     .picture = picture::kNewGameButton,
     .pause = 1000},
    {.screen = GameScreen::OutOfMoves,
     .probe = {picture::kScreenOutOfMoves, {164, 180}},
     .answer = Answer::NewGame,
     .click = {330, 300},
     .picture = picture::kNewGameButton,
     .pause = 200,
     .nextGamePause = 1000,
     .keepsStatus = true,
     .handlesGameOver = true},
    {.screen = GameScreen::BonusPrompt,
     .probe = {picture::kScreenPrompt, {233, 294}},
     .click = {260, 230},
     .picture = picture::kOkButton,
     .pause = 200,
     .hidesTable = true},
    {.screen = GameScreen::Tip,
     .probe = {picture::kScreenTip, {266, 154}},
     .click = {302, 160},
     .picture = picture::kOkButton,
     .pause = 200,
     .hidesTable = true},
    {.screen = GameScreen::Dealing,
     .probe = {picture::kScreenDealing, {169, 360}, kDealingDistance},
     .answer = Answer::Wait,
     .pause = 200,
     .hidesTable = true},
    {.screen = GameScreen::GameOver,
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
    {.screen = GameScreen::Start,
     .answer = Answer::PlayButton,
     .picture = picture::kPlayButton,
     .pause = 500,
     .nextGamePause = 1000,
     .hidesTable = true,
     .flagsFinished = true},
};

} // namespace

std::optional<GameScreenAnswer> GameScreenAnswers::Look(const PixelImage& picture, const TableReader& reader,
                                                        GameLocator& locator) const {
    auto shows = [&](const Probe& probe) {
        return probe.picture != 0 && reader.Shows(probe.picture, picture, probe.at, probe.distance);
    };
    auto inView = [&](const ScreenRule& rule) {
        if (rule.answer == Answer::PlayButton)
            return locator.FindPlayButton().has_value();
        return shows(rule.probe) || shows(rule.otherDrawing);
    };
    const auto found = std::find_if(std::begin(kScreens), std::end(kScreens), inView);
    if (found == std::end(kScreens))
        return std::nullopt;
    const ScreenRule& rule = *found;
    return GameScreenAnswer{.screen = rule.screen,
                            .kind = rule.answer,
                            .ready = rule.button.picture == 0 || shows(rule.button),
                            .status =
                                rule.keepsStatus ? std::nullopt : std::optional(StatusText::MonitoringGame),
                            .click = rule.click,
                            .picture = rule.picture,
                            .pause = rule.pause,
                            .nextGamePause = rule.nextGamePause,
                            .hidesTable = rule.hidesTable,
                            .handlesGameOver = rule.handlesGameOver,
                            .flagsFinished = rule.flagsFinished};
}

void GameScreenAnswers::EndScreenInView(bool inView) {
    if (inView && !m_onEndScreen)
        ++m_gamesEnded;
    m_onEndScreen = inView;
}
