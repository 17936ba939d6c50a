#pragma once

#include "base/pictures.h"
#include "board/brain.h"
#include "board/engine.h"
#include "board/game_screens.h"
#include "model/card.h"
#include "solver/twinfold_solver.h"

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

// How the engine plays, as the front end chose it.
struct EngineOptions {
    bool playAgain = true;   // start the next game when one ends
    bool useFreeCell = true; // the search may park cards in the free cells
    int brainLevel = 1;      // 1: plan a few moves ahead; 2: follow the strong solver's line
    // When level 1 finds nothing where the table still takes a move, the strong solver plays the rest
    // of the game (off: level 1's own "No moves left" stands).
    bool stallRescue = true;
    friend bool operator==(const EngineOptions&, const EngineOptions&) = default;
};

// The board of Twinfold Solitaire: the recognised position and its copies, the template bitmaps that
// read it, the hint markers, and the solver with its plan. Recognition, the game screens and the play
// step are its implementations of the board's operations.
class TwinfoldEngine : public Engine {
public:
    // Where a move shows its hint in the board view: source and target markers, and the move itself
    // (the two free-cell cards paired show as cell 1 to cell 0).
    struct HintPoints {
        Point from{-1, -1};
        Point to{-1, -1};
        std::optional<Move> move;
    };

    explicit TwinfoldEngine(Desktop& desktop);
    ~TwinfoldEngine() override;

    // --- the board's operations ---
    std::string GetGameTitle() const override;
    void ResetSession() override;
    bool ScanBoard(const Rect* gameRect) override;
    bool HandleScreens(const PixelImage& picture) override;
    bool PlayStep(bool refresh) override;
    void ClearHint() override;
    void ResetCounters() override;
    void SaveSnapshot() override;
    bool IsBoardUnchanged() override;
    void GetGameRect(Rect& r) override;

    // --- recognition ---
    // Reads the game area's picture (capture coordinates) as the scan does after taking it: the colour
    // depth check, the game screens, then the cards. Always true; the outcome is in `m_boardFound`,
    // the status text and `m_current`.
    bool ScanPicture(const PixelImage& picture, int bitsPerPixel);
    // Tests the rank shapes of `family` (0 any, 1 left piles, 2 right piles) with their top-left at
    // (x, y); sets the card's rank at the first match, else leaves the card as it is.
    void ReadCardAt(int x, int y, const PixelImage& picture, Card& card, int family) const;
    // False when a template resource is missing (the scan then reads less, quietly).
    bool TemplatesLoaded() const { return m_templatesLoaded; }

    // --- play ---
    bool ExecuteMove(const MoveData& move);
    // The move as the game lets it be played: a King cannot be picked up, since the click on it removes
    // it, so parking a King in a free cell is played (and shown) as its removal. Other moves unchanged.
    static MoveData AsPlayed(const MoveData& move);
    bool PlayKingNow();
    // The game point clicked for a position of the table: pile (side, row), cell k (k, -1), stock (-1, -1).
    static Point GetClickPoint(int side, int row);
    // Number of selected cards; `side` and `row` receive the place of the last one found.
    static int FindSelected(const BoardState& state, int& side, int& row);
    void GetMoveCards(const Move& move, Card& source, Card& target) const;
    bool IsFacingPair(const Move& move) const;

    // What the step would do next for the position in `m_current`, without acting: at level 1 a King,
    // the first move of a fresh plan, the free-cell pair, or nothing (no moves left); at level 2 the
    // next move of the winning line when there is one.
    using NextAction = ::NextAction;
    NextAction PlanNextMove(MoveData& move);

    HintPoints GetHint() const;
    // The moves clicked since the last call (the free-cell pair shows as cell 1 to cell 0).
    std::vector<Move> TakeExecutedMoves();
    // A copy of the recognised position and its free cells, taken under the lock.
    BoardState GetCurrent(std::array<int, 2>* cellAvailable = nullptr) const;

    // Which free cells exist in the current game (set by recognition); guarded by m_lock.
    void SetCellsAvailable(const std::array<bool, 2>& available);

    // What happened in the game that the trace should say once, since the last call.
    std::vector<std::string> TakeNotes();
    // Takes effect at the worker's next step.
    void SetOptions(const EngineOptions& options);
    EngineOptions Options() const;

    // The strong solver plays the rest of this game: level 1 found no move where the table had one.
    bool Rescued() const { return m_rescued; }

    // Running counts for the history: moves clicked, and hints shown (each new hint once).
    std::atomic<int> m_movesPlayed{0};
    std::atomic<int> m_hintsShown{0};
    TwinfoldSolver m_solver;
    Brain m_brain;
    std::array<int, 2> m_cellAvailable{0, 0}; // guarded by m_lock
    BoardState m_current;                     // guarded by m_lock
    Point m_hintTo{0, 0};                     // guarded by m_lock; view coordinates, -1 = no hint
    Point m_hintFrom{0, 0};
    std::vector<MoveData> m_plannedMoves;
    // The game screen whose probe matched in the last HandleScreens.
    std::atomic<Screen> m_screenInView{Screen::None};

    // The key colour of every template: its white pixels are never compared.
    static constexpr COLORREF kTemplateKey = 0xFFFFFF;

    // Resources of m_miscTpl, entry by entry.
    static constexpr std::array<int, 28> kMiscResources{
        picture::kEmptyStock,          picture::kCellSlot0,
        picture::kCellCover0,          picture::kCellSlot1,
        picture::kCellCover1,          picture::kRightRank5Extra2,
        picture::kCommonRank6Extra1,   picture::kCommonRank6Extra2,
        picture::kCommonRank6Extra3,   picture::kCommonRank7Extra1,
        picture::kCommonRank4Extra1,   picture::kCommonRankJExtra1,
        picture::kCommonRankQExtra1,   picture::kScreenTableCleared,
        picture::kScreenNewGamePrompt, picture::kScreenCloseBox,
        picture::kScreenCloseDisc,     picture::kScreenClosePill,
        picture::kScreenCloseButton,   picture::kScreenNewGameOffer,
        picture::kScreenOutOfMoves,    picture::kScreenPrompt,
        picture::kScreenTip,           picture::kScreenDealing,
        picture::kScreenGameOver,      picture::kScreenGameOverShort,
        picture::kScreenPlayAgain,     picture::kBlank};

private:
    const PixelImage& Misc(int resourceId) const;
    void SetHint(Point from, Point to, std::optional<Move> move);
    // Clicks one game point with the given pauses (before the press, the hold, after the release) and
    // puts the pointer back to `home`.
    // False when the window is gone or a stop was requested meanwhile (the click is completed).
    bool ClickGamePoint(Point point, Point home, int settleMs, int holdMs, int afterMs);
    // The clicks of one move: a click that clears a stray selection, the first card, then after a short
    // wait the second; a card already shown raised is not clicked again.
    struct MoveClicks {
        std::optional<Point> deselect;
        Point first;
        bool clickFirst = true;
        Point second;
        bool clickSecond = true;
    };
    // False when the user holds the mouse button (before the first card or between the two) or a stop
    // was requested; the pointer is put back after every click.
    bool PlayClicks(const MoveClicks& clicks);
    // Records a move that was clicked: the action clock and the list the trace reads.
    void Played(const Move& move);
    void ShowScreenPicture(int resourceId);
    void EndedGameScreen(bool ended);
    // What the brain decides with, for the game's free cells.
    Brain::Setup SetupFor(const std::array<int, 2>& available) const;

    // Hands a position in which level 1 found nothing to the strong solver, when the table still takes
    // a move there and the rescue is on. True when it did (now or earlier in this game).
    bool RescueStall(const BoardState& current, const Brain::Setup& setup);

    // The options, one atomic each: the worker reads them while the front end may change them.
    std::atomic<int> m_useFreeCell{1};
    std::atomic<int> m_brainLevel{1};
    std::atomic<bool> m_stallRescue{true};
    BoardState m_snapshot;          // guarded by m_lock
    std::optional<Move> m_hintMove; // guarded by m_lock: the move the markers show
    // The templates that read the table.
    std::array<PixelImage, 14> m_rightRankTpl;
    std::array<PixelImage, 14> m_leftRankTpl;
    std::array<PixelImage, 14> m_commonRankTpl;
    std::array<PixelImage, 3> m_meterTpl;
    std::array<PixelImage, 28> m_miscTpl;
    PixelImage m_tenTpl;
    PixelImage m_fiveTpl;
    bool m_templatesLoaded = true;
    std::vector<Move> m_executed;     // guarded by m_lock
    std::vector<std::string> m_notes; // guarded by m_lock
    std::atomic<bool> m_rescued{false};
    bool m_onEndScreen = false;
};
