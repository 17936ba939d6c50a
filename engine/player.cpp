// One step of play: look at the recognised position, make sure a plan exists, and show or click its
// first move.
#include "engine/player.h"

#include "screen/input.h"

namespace {

// The waits of one click in milliseconds: kSecondCard rests 140 on the card, holds the button for
// 20 and stays 50 after the release.
struct Timing {
    int settleMs; // after moving the pointer, before the press
    int holdMs;
    int afterMs; // after the release, before the pointer goes back
};

constexpr Timing kDeselect{120, 30, 150};
constexpr Timing kFirstCard{140, 20, 150};
constexpr Timing kSecondCard{140, 20, 50};
constexpr int kBeforeSecondCardMs = 100;
// Handed to the engine as `actionDelayMs` after two piles of one row lose their tops together.
constexpr int kAfterFacingPairMs = 1800;
constexpr int kAfterKingMs = 800;
constexpr int kMissPauseMs = 300;
// Plans in a row that no longer fit, in autoplay, before the step pauses and plans afresh at once.
constexpr int kMissesBeforePause = 3;

// Used for the free-cell pair in place of GetClickPoint, which puts cell 1 at (198, 60) and cell 0
// at (255, 60).
constexpr Point kCellPairClick1{197, 62};
constexpr Point kCellPairClick0{264, 62};
// Not from the stock, source (1, -1), target (0, -1). Serves both as the hint and as the move
// recorded.
constexpr Move kCellPair{0, 1, -1, 0, -1};

// Side and row as GetClickPoint takes them, comparable so that Execute can tell when a move starts
// and ends at one place.
struct Place {
    int side;
    int row;
    friend bool operator==(const Place&, const Place&) = default;
};

// A stock move gives (-1, -1) whatever its fromSide and fromRow hold.
Place SourceOf(const Move& m) {
    return m.fromStock ? Place{-1, -1} : Place{m.fromSide, m.fromRow};
}

Place TargetOf(const Move& m) {
    return {m.toSide, m.toRow};
}

// An empty set gives a default Card, as Top is asked only of a set with cards.
Card TopOr(const CardSet& cards) {
    return cards.IsEmpty() ? Card{} : cards.Top();
}

} // namespace

Player::Player(Desktop& desktop, Hands& hands, std::function<bool(int)> pause)
    : m_desktop(desktop), m_hands(hands), m_pause(std::move(pause)) {}

// The side sets x and the row sets y: pile (0, 3) gives (205, 369). A place that does not exist,
// such as (2, 0), gives (0, 0).
Point Player::GetClickPoint(int side, int row) {
    constexpr int kRowY[4] = {150, 220, 300, 369};
    if (row >= 0 && row <= 3 && (side == 0 || side == 1))
        return {side == 0 ? 205 : 310, kRowY[row]};
    if (row == -1 && side == 0)
        return {255, 60};
    if (row == -1 && side == 1)
        return {198, 60};
    if (row == -1 && side == -1)
        return {198, 443};
    return {0, 0};
}

// Piles are searched first, then the stock, then the cells. With cards raised on pile (0, 1) and
// in cell 1 it returns 2 and reports (1, -1). When it returns 0, `side` and `row` are untouched,
// so the count has to be tested first.
int Player::FindSelected(const BoardState& state, int& side, int& row) {
    int count = 0;
    for (int s = 0; s < 2; ++s)
        for (int r = 0; r < 4; ++r)
            for (const Card& c : state.Pile(s, r))
                if (c.selected) {
                    ++count;
                    side = s;
                    row = r;
                }
    for (const Card& c : state.stock)
        if (c.selected) {
            ++count;
            side = -1;
            row = -1;
        }
    for (int k = 0; k < 2; ++k)
        if (state.cells[k].selected) {
            ++count;
            side = k;
            row = -1;
        }
    return count;
}

// Fills in the cards at both ends of the move so that Execute can see which are raised. A side
// that names a source cell, or the target cell of a pile's card, must be 0 or 1, since it indexes
// the cells unchecked.
void Player::GetMoveCards(const BoardState& current, const Move& move, Card& source, Card& target) {
    if (move.fromStock) {
        source = TopOr(current.stock);
        if (move.toRow >= 0)
            target = TopOr(current.Pile(move.toSide, move.toRow));
        else if (move.toSide >= 0)
            target = current.cells[move.toSide];
        else
            target = source;
        return;
    }
    if (move.fromRow < 0) { // from a free cell: onto a pile, or paired with the other cell's card
        source = current.cells[move.fromSide];
        if (move.toRow >= 0)
            target = TopOr(current.Pile(move.toSide, move.toRow));
        else
            target = move.toSide == 0 || move.toSide == 1 ? current.cells[move.toSide] : Card{};
        return;
    }
    source = TopOr(current.Pile(move.fromSide, move.fromRow));
    if (move.toRow < 0) {
        const Card& cell = current.cells[move.toSide];
        // A card in the cell that does not pair with the source is replaced by a default Card, so
        // its own flags are not taken for the target's.
        target = cell.rank == 0 || cell.PairsWith(source) ? cell : Card{};
    } else {
        target = TopOr(current.Pile(move.toSide, move.toRow));
    }
}

// A King's removal fails this test because both its sides are equal, and so does any move that
// touches a cell or the stock.
bool Player::IsFacingPair(const BoardState& current, const Move& move) {
    if (move.fromStock || move.fromRow < 0 || move.toRow < 0 || move.fromRow != move.toRow ||
        move.fromSide == move.toSide)
        return false;
    const CardSet& source = current.Pile(move.fromSide, move.fromRow);
    // The source is tested for cards before its top is read.
    return !source.IsEmpty() && current.Pile(move.toSide, move.toRow).TopPairsWith(source.Top());
}

// The King is looked for in `move.before`, so that state must be filled in. From pile (0, 3) to
// cell 1 it comes back as Move{0, 0, 3, 0, 3}, from the stock as Move{1, -1, -1, -1, -1}. The
// result can be passed in again unchanged, which matters because Execute converts moves that
// PlanNextMove may already have converted.
MoveData Player::AsPlayed(const MoveData& move) {
    MoveData played = move;
    const bool toCell = move.toRow == -1 && move.toSide >= 0;
    if (!toCell || (!move.fromStock && move.fromRow < 0))
        return played;
    const CardSet& source =
        move.fromStock ? move.before.stock : move.before.Pile(move.fromSide, move.fromRow);
    if (source.IsEmpty() || !source.Top().IsKing())
        return played;
    // A King is removed by the click that would pick it up: parking it is its removal.
    if (move.fromStock)
        static_cast<Move&>(played) = Move{1, -1, -1, -1, -1};
    else
        static_cast<Move&>(played) = Move{0, move.fromSide, move.fromRow, move.fromSide, move.fromRow};
    // Only the Move part was replaced above; `after` has to follow it, or it would still show the
    // King in the cell.
    played.after = played.before;
    played.after.ApplyMove(played);
    return played;
}

// Leaves the planned moves and the miss count alone; ForgetPlan and ResetMisses clear those.
void Player::Forget() {
    m_solver.ForgetRetry();
    m_brain.Forget();
}

// The solver's retry record stays, unlike in Forget.
void Player::ForgetPlan() {
    m_plannedMoves.clear();
    m_brain.Forget();
}

// Drops the hint in the result before the first check, so even a refused move asks the engine to
// clear it. On false the first card may already have been clicked.
bool Player::PlayClicks(const MoveClicks& clicks, const PlayFacts& facts, PlayResult& result) {
    result.clearHint = true;
    result.hint.reset();
    // The window is brought to the front last, so a held mouse button keeps it where it is.
    if (m_hands.HeldBack() || !IsMouseFree(m_desktop) || !m_desktop.BringToFront(facts.lastGameWindow))
        return false;
    const Point home = m_desktop.PointerPosition();
    auto click = [&](Point point, const Timing& t) {
        return m_hands.ClickGamePoint(facts.gameWindow, point, home, t.settleMs, t.holdMs, t.afterMs);
    };
    if (clicks.deselect && !click(*clicks.deselect, kDeselect))
        return false;
    if (clicks.clickFirst && !click(clicks.first, kFirstCard))
        return false;
    // The first card alone waits 140 + 20 + 150 = 310 ms, time enough for the user to take the
    // mouse, so the same conditions must hold again.
    if (m_hands.HeldBack() || !IsMouseFree(m_desktop) || !m_desktop.BringToFront(facts.lastGameWindow))
        return false;
    // A move of one click is complete here. Otherwise a stop during the pause leaves the second
    // card unclicked.
    return !clicks.clickSecond || (!m_pause(kBeforeSecondCardMs) && click(clicks.second, kSecondCard));
}

void Player::Played(const Move& move, PlayResult& result) {
    result.playedAtMs = m_desktop.NowMs();
    result.played.push_back(move);
}

PlayResult Player::ExecuteMove(const MoveData& move, const PlayFacts& facts) {
    PlayResult result;
    result.done = Execute(move, facts, result);
    return result;
}

// The common path of ExecuteMove, PlayKing and Step for showing or clicking a move; the free-cell
// pair goes to PlayClicks directly.
bool Player::Execute(const MoveData& planned, const PlayFacts& facts, PlayResult& result) {
    const MoveData move = AsPlayed(planned);
    if (!facts.clicksAllowed) {
        // Compared by the Move part alone, so the same move planned again is not a new hint.
        if (!(facts.hint && *facts.hint == static_cast<const Move&>(move)))
            result.newHint = true;
        result.hint = move;
        return true;
    }
    const Place source = SourceOf(move), target = TargetOf(move);
    auto pointOf = [](Place place) { return GetClickPoint(place.side, place.row); };
    MoveClicks clicks;
    int side = 0, row = 0;
    // A card raised somewhere else puts one more click, at the source's point, ahead of the
    // others. A card raised at the source or target needs none.
    if (FindSelected(facts.current, side, row) > 0 && !(Place{side, row} == source) &&
        !(Place{side, row} == target))
        clicks.deselect = pointOf(source);
    Card sourceCard, targetCard;
    GetMoveCards(facts.current, move, sourceCard, targetCard);
    clicks.first = pointOf(source);
    clicks.clickFirst = !sourceCard.selected;
    clicks.second = pointOf(target);
    // Source and target coincide when a King is removed: Move{0, 1, 0, 1, 0} is one click at (310,
    // 150).
    clicks.clickSecond = !targetCard.selected && !(target == source);
    if (!PlayClicks(clicks, facts, result))
        return false;
    // `facts.current` is the position from before the clicks, so the paired cards are still on
    // their piles in it.
    result.actionDelayMs = IsFacingPair(facts.current, move) ? kAfterFacingPairMs : 0;
    Played(move, result);
    return true;
}

PlayResult Player::PlayKingNow(const PlayFacts& facts) {
    PlayResult result;
    result.done = PlayKing(facts, result);
    return result;
}

// Goes through side 0, then side 1, then the stock, and returns true at the first King shown or
// clicked. False means there was no King or each one was refused.
bool Player::PlayKing(const PlayFacts& facts, PlayResult& result) {
    const BoardState& current = facts.current;
    auto play = [&](const Move& m) {
        MoveData record;
        static_cast<Move&>(record) = m;
        record.before = current;
        record.after = current;
        record.after.ApplyMove(m);
        if (!Execute(record, facts, result))
            return false;
        // Replaces the 0 that Execute sets for a King's removal, so it must come after it.
        result.actionDelayMs = kAfterKingMs;
        return true;
    };
    // Each King is tried in turn: a King whose clicks are refused makes way for the next.
    for (int s = 0; s < 2; ++s)
        for (int r = 0; r < 4; ++r)
            if (!current.Pile(s, r).IsEmpty() && current.Pile(s, r).Top().IsKing() &&
                play(Move{0, s, r, s, r}))
                return true;
    if (!current.stock.IsEmpty() && current.stock.Top().IsKing())
        return play(Move{1, -1, -1, -1, -1});
    return false;
}

// Uses a list of its own, which leaves m_plannedMoves for Step untouched. `move` keeps the
// caller's value unless the result is NextAction::Move.
NextAction Player::PlanNextMove(const PlayFacts& facts, MoveData& move) {
    std::vector<MoveData> plan;
    const Decision decision = m_brain.Decide(facts.current, SetupFor(facts, facts.rescued), m_solver, plan,
                                             Brain::OnMiss::PlanAfresh);
    if (decision.Action() == NextAction::Move)
        move = AsPlayed(decision.move);
    return decision.Action();
}

// `rescued` is passed apart from the facts because Step needs level 2 in the very step that makes
// the rescue, while `facts.rescued` is still false.
Brain::Setup Player::SetupFor(const PlayFacts& facts, bool rescued) {
    return {{facts.cellAvailable[0] != 0, facts.cellAvailable[1] != 0},
            facts.options.useFreeCell,
            rescued ? 2 : facts.options.brainLevel};
}

// The level test keeps a game already rescued from being rescued twice. Without a move left on the
// table it returns false, and Step reports the end of the game.
bool Player::RescueStall(const PlayFacts& facts, const Brain::Setup& setup, PlayResult& result) {
    if (!facts.options.stallRescue || setup.level != 1 || !Brain::AnyMove(facts.current, setup.cellAvailable))
        return false;
    result.rescued = true;
    result.note = "level 1 finds no move where the table takes one: the strong solver plays the rest of "
                  "this game";
    return true;
}

// Decides on the stored plan first and acts on the outcome. A refused King or planned move still
// leaves `done` true.
PlayResult Player::Step(const PlayFacts& facts) {
    PlayResult result;
    const BoardState& current = facts.current;
    const Brain::Setup setup = SetupFor(facts, facts.rescued);
    Decision decision = m_brain.Decide(current, setup, m_solver, m_plannedMoves, Brain::OnMiss::Report);
    if (decision.source == Decision::Source::PlanMiss) {
        ++m_missCount;
        m_plannedMoves.clear();
        // The first three misses in a row, or any miss outside autoplay, send the engine back to
        // read the game. The fourth in autoplay waits 300 ms and decides again on the same
        // position with the plan emptied.
        if (!(m_missCount > kMissesBeforePause && facts.autoplay)) {
            result.lookAgain = true;
            return result;
        }
        m_pause(kMissPauseMs);
        m_missCount = 0;
        decision = m_brain.Decide(current, setup, m_solver, m_plannedMoves, Brain::OnMiss::Report);
    }
    if (decision.source == Decision::Source::NoMoves && setup.level == 1 && RescueStall(facts, setup, result))
        decision =
            m_brain.Decide(current, SetupFor(facts, true), m_solver, m_plannedMoves, Brain::OnMiss::Report);

    switch (decision.source) {
    case Decision::Source::Nothing:
    case Decision::Source::PlanMiss:
        return result;
    case Decision::Source::EmptyMeterKing:
    case Decision::Source::King:
        PlayKing(facts, result);
        return result;
    case Decision::Source::Plan:
    case Decision::Source::NewPlan:
    case Decision::Source::StrongLine: {
        // Kings and free-cell pairs do not reset this count, so misses on either side of them add
        // up.
        m_missCount = 0;
        // A King of the strong line waits as long as one played by PlayKingNow.
        if (Execute(decision.move, facts, result) && decision.move.IsKingRemoval() &&
            decision.source == Decision::Source::StrongLine)
            result.actionDelayMs = kAfterKingMs;
        // A shown hint keeps its move, so that the same hint shows until the position changes.
        if (facts.clicksAllowed)
            m_brain.Played(decision, m_plannedMoves);
        return result;
    }
    case Decision::Source::CellPair: {
        const Card& cell0 = current.cells[0];
        const Card& cell1 = current.cells[1];
        if (!facts.clicksAllowed) {
            result.hint = kCellPair;
            return result;
        }
        // Cell 1 first, then cell 0.
        if (!PlayClicks({std::nullopt, kCellPairClick1, !cell1.selected, kCellPairClick0, !cell0.selected},
                        facts, result)) {
            result.done = false;
            return result;
        }
        result.actionDelayMs = 0;
        Played(kCellPair, result);
        return result;
    }
    case Decision::Source::NoMoves:
        break;
    }
    // Reached from NoMoves alone. When a rescue was tried and also found nothing, `rescued` and
    // its note remain in the result beside `noMovesLeft`.
    result.clearHint = true;
    result.hint.reset();
    result.noMovesLeft = true;
    return result;
}
