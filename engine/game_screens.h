#pragma once

// The game's screens other than the card table, in the order they are looked for: the first one in
// view is answered. Each keeps the number that the practice table's screenshots carry in their names,
// so the enum converts to it exactly.
enum class GameScreen : int {
    None = 0,          // the card table, or a screen the program does not know
    TableCleared = 1,  // every card removed: an OK prompt
    TimeUp = 2,        // the time is up: a New Game prompt
    CloseBoxPopup = 3, // pop-ups closed by their close mark: a box, a disc, a pill, a CLOSE button
    CloseDiscPopup = 4,
    ClosePillPopup = 5,
    CloseButtonPopup = 6,
    NewGameOffer = 7, // "new game?" with a New Game button
    OutOfMoves = 8,   // the game's own game over, with a New Game button
    BonusPrompt = 9,  // a prompt answered away from its own OK button
    Tip = 10,         // a tip with an OK button
    Dealing = 11,     // passes by itself
    GameOver = 12,    // the end of the game, with Play Again once its button has appeared
    Start = 13,       // the start screen with the game's play button
};

// The screen's number (0 for none), as the practice table's screenshots carry it.
constexpr int GameScreenNumber(GameScreen screen) {
    return static_cast<int>(screen);
}

// What the bug report and the recognise command call the screen: "none" for the card table or an
// unknown screen.
constexpr const char* GameScreenName(GameScreen screen) {
    switch (screen) {
    case GameScreen::None:
        return "none";
    case GameScreen::TableCleared:
        return "table cleared (OK)";
    case GameScreen::TimeUp:
        return "New Game prompt";
    case GameScreen::CloseBoxPopup:
        return "pop-up with a close box";
    case GameScreen::CloseDiscPopup:
        return "pop-up with a close disc";
    case GameScreen::ClosePillPopup:
        return "pop-up with a close pill";
    case GameScreen::CloseButtonPopup:
        return "pop-up with a CLOSE button";
    case GameScreen::NewGameOffer:
        return "new game? (NEW GAME)";
    case GameScreen::OutOfMoves:
        return "out of moves (NEW GAME)";
    case GameScreen::BonusPrompt:
        return "prompt with OK";
    case GameScreen::Tip:
        return "tip with OK";
    case GameScreen::Dealing:
        return "dealing";
    case GameScreen::GameOver:
        return "game over (PLAY AGAIN)";
    case GameScreen::Start:
        return "start screen (PLAY)";
    }
    return "none";
}
