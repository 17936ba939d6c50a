// One step of play: look at the recognised position, make sure a plan exists, and show or click its
// first move.
#include "engine/engine.h"
#include "screen/input.h"

namespace {

// The waits around one click, in milliseconds, which PlayClicks hands to the click in this order.
struct Timing {
    int settleMs; // after moving the pointer, before the press
    int holdMs;
    int afterMs; // after the release, before the pointer goes back
};

constexpr Timing kDeselect{120, 30, 150};
constexpr Timing kFirstCard{140, 20, 150};
constexpr Timing kSecondCard{140, 20, 50};
// Waited between the two cards of a move; a stop during it cancels the second click.
constexpr int kBeforeSecondCardMs = 100;
// Becomes m_actionDelay after a pair taken from two piles of the same row.
constexpr int kAfterFacingPairMs = 1800;
constexpr int kAfterKingMs = 800;
constexpr int kMissPauseMs = 300;

// The free-cell pair has its own click points, a little off those of GetClickPoint: cell 1 is
// (197, 62) here and (198, 60) there.
constexpr Point kCellPairClick1{197, 62};
constexpr Point kCellPairClick0{264, 62};

// A place as the moves number it: a pile has row 0 to 3, a free cell is (cell, -1) and the stock
// (-1, -1).
struct Place {
    int side;
    int row;
    friend bool operator==(const Place&, const Place&) = default;
};

// For a stock move the flag decides, and fromSide and fromRow are not read.
Place SourceOf(const Move& m) {
    return m.fromStock ? Place{-1, -1} : Place{m.fromSide, m.fromRow};
}

Place TargetOf(const Move& m) {
    return {m.toSide, m.toRow};
}

// Spares the callers a test for an empty set, on which Top is not called.
Card TopOr(const CardSet& cards) {
    return cards.IsEmpty() ? Card{} : cards.Top();
}

} // namespace

// Maps a place to fixed points of the game window: pile (1, 2) gives (310, 300), the stock (198,
// 443). A place that does not exist gives (0, 0).
Point Engine::GetClickPoint(int side, int row) {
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

// Looks through piles, stock and cells in that order, each hit overwriting the last, so a raised
// cell hides a raised pile. With nothing raised it returns 0 and leaves `side` and `row` as the
// caller set them.
int Engine::FindSelected(const BoardState& state, int& side, int& row) {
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

// Looks up the cards at both ends of the move in the position now held, not in the move's own
// `before`. ExecuteMove needs their `selected` flags to leave out clicks on cards already raised.
void Engine::GetMoveCards(const Move& move, Card& source, Card& target) const {
    const BoardState current = GetCurrent();
    // A target row of 0 or more is a pile, otherwise a side of 0 or more is a cell. What remains
    // is the stock King removed on its own, where both cards are the same.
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
        // A cell occupied by a card that does not pair with the source is reported as a default
        // Card; an empty cell (rank 0) or a pairing card is reported as it stands.
        target = cell.rank == 0 || cell.PairsWith(source) ? cell : Card{};
    } else {
        target = TopOr(current.Pile(move.toSide, move.toRow));
    }
}

// True when the tops of the two piles of one row pair. ExecuteMove asks after the clicks, so the
// answer relies on GetCurrent still holding the position from before them.
bool Engine::IsFacingPair(const Move& move) const {
    if (move.fromStock || move.fromRow < 0 || move.toRow < 0 || move.fromRow != move.toRow ||
        move.fromSide == move.toSide)
        return false;
    const BoardState current = GetCurrent();
    const CardSet& source = current.Pile(move.fromSide, move.fromRow);
    return !source.IsEmpty() && current.Pile(move.toSide, move.toRow).TopPairsWith(source.Top());
}

// Changes only a King going from a pile or the stock to a free cell, judged by the move's `before`
// state. A King on pile (1, 2) bound for cell 0 becomes Move{0, 1, 2, 1, 2}. Applied to its own
// result it changes nothing, since that no longer targets a cell.
MoveData Engine::AsPlayed(const MoveData& move) {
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
    // The copied `after` still has the King parked in the cell, so it is worked out again for the
    // removal.
    played.after = played.before;
    played.after.ApplyMove(played);
    return played;
}

// Clears the hint before anything can be refused, then stops at the first refusal. A false result
// can therefore come after the first card was already clicked.
bool Engine::PlayClicks(const MoveClicks& clicks) {
    ClearHint();
    if (!IsMouseFree(m_desktop) || !BringGameToFront())
        return false;
    // Read once before the first click, so that all clicks of the move return the pointer to the
    // same spot.
    const Point home = GetCursorPos(m_desktop);
    auto click = [&](Point point, const Timing& t) {
        return m_hands.ClickGamePoint(m_gameWnd, point, home, t.settleMs, t.holdMs, t.afterMs);
    };
    if (clicks.deselect && !click(*clicks.deselect, kDeselect))
        return false;
    if (clicks.clickFirst && !click(clicks.first, kFirstCard))
        return false;
    // The first click takes time in which the user may press the mouse or switch windows, so both
    // are checked again.
    if (!IsMouseFree(m_desktop) || !BringGameToFront())
        return false;
    return !clicks.clickSecond || (!Pause(kBeforeSecondCardMs) && click(clicks.second, kSecondCard));
}

// Called only once PlayClicks has succeeded; a refused move leaves the tick, the count and the
// list unchanged.
void Engine::Played(const Move& move) {
    m_lastActionTick = m_desktop.NowMs();
    ++m_movesPlayed;
    std::lock_guard lock(m_lock);
    m_executed.push_back(move);
}

// Without clicks allowed it stores the move as the hint and succeeds. Otherwise it makes at most
// three clicks and records the move when none was refused.
bool Engine::ExecuteMove(const MoveData& planned) {
    const MoveData move = AsPlayed(planned);
    if (!m_clicksAllowed) {
        std::lock_guard lock(m_lock);
        // A hint repeated step after step counts once. The comparison is made on the Move part, so
        // differing `before` or `after` states do not make it new.
        if (!(m_hintMove && static_cast<const Move&>(*m_hintMove) == static_cast<const Move&>(move)))
            ++m_hintsShown;
        m_hintMove = move;
        return true;
    }
    const Place source = SourceOf(move), target = TargetOf(move);
    auto pointOf = [](Place place) { return GetClickPoint(place.side, place.row); };
    MoveClicks clicks;
    int side = 0, row = 0;
    // A card raised at neither end of the move adds a click at the source's point ahead of the
    // move's own. One raised at either end is kept and its click left out below.
    if (FindSelected(GetCurrent(), side, row) > 0 && !(Place{side, row} == source) &&
        !(Place{side, row} == target))
        clicks.deselect = pointOf(source);
    Card sourceCard, targetCard;
    GetMoveCards(move, sourceCard, targetCard);
    clicks.first = pointOf(source);
    clicks.clickFirst = !sourceCard.selected;
    clicks.second = pointOf(target);
    // A King's removal has the same source and target, so it takes a single click.
    clicks.clickSecond = !targetCard.selected && !(target == source);
    if (!PlayClicks(clicks))
        return false;
    m_actionDelay = IsFacingPair(move) ? kAfterFacingPairMs : 0;
    Played(move);
    return true;
}

// Tries side 0 from row 0 to 3, then side 1, then the stock. When only hints are shown nothing is
// refused, so the first King found becomes the hint.
bool Engine::PlayKingNow() {
    const BoardState current = GetCurrent();
    auto play = [&](const Move& m) {
        MoveData record;
        static_cast<Move&>(record) = m;
        record.before = current;
        record.after = current;
        record.after.ApplyMove(m);
        if (!ExecuteMove(record))
            return false;
        // Must follow ExecuteMove, which sets the delay to 0 for a King's removal.
        m_actionDelay = kAfterKingMs;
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

// Plans into a local list, so m_plannedMoves stays as it is. `move` is written only when the
// result is NextAction::Move.
Engine::NextAction Engine::PlanNextMove(MoveData& move) {
    std::array<int, 2> available{};
    const BoardState current = GetCurrent(&available);
    std::vector<MoveData> plan;
    const Decision decision =
        m_brain.Decide(current, SetupFor(available), m_solver, plan, Brain::OnMiss::PlanAfresh);
    if (decision.Action() == NextAction::Move)
        move = AsPlayed(decision.move);
    return decision.Action();
}

// After a rescue the level is 2, whatever m_brainLevel holds.
Brain::Setup Engine::SetupFor(const std::array<int, 2>& available) const {
    return {{available[0] != 0, available[1] != 0}, m_useFreeCell != 0, m_rescued ? 2 : m_brainLevel.load()};
}

// Requires that AnyMove still finds a move, so a position with none goes on to be reported as
// over. The level is 2 once m_rescued is set, which keeps the note from being added again while it
// stays set.
bool Engine::RescueStall(const BoardState& current, const Brain::Setup& setup) {
    if (!m_stallRescue || setup.level != 1 || !Brain::AnyMove(current, setup.cellAvailable))
        return false;
    m_rescued = true;
    std::lock_guard lock(m_lock);
    m_notes.push_back("level 1 finds no move where the table takes one: the strong solver plays the rest "
                      "of this game");
    return true;
}

// Returns false when the game could not be read or the clicks of the free-cell pair were refused.
// A refused King or planned move still returns true.
bool Engine::PlayStep(bool refresh) {
    m_actionDelay = 0;
    if (refresh && (!CheckGameWindow() || !ScanCycle()))
        return false;

    std::array<int, 2> available{};
    const BoardState current = GetCurrent(&available);
    const Brain::Setup setup = SetupFor(available);
    Decision decision = m_brain.Decide(current, setup, m_solver, m_plannedMoves, Brain::OnMiss::Report);
    if (decision.source == Decision::Source::PlanMiss) {
        ++m_missCount;
        m_plannedMoves.clear();
        // The first three misses go on to NextStep. In autoplay the fourth in a row pauses and
        // decides again at once on the same position, with the plan emptied.
        if (!(m_missCount > 3 && m_autoPlay))
            return NextStep(true);
        Pause(kMissPauseMs);
        m_missCount = 0;
        decision = m_brain.Decide(current, setup, m_solver, m_plannedMoves, Brain::OnMiss::Report);
    }
    // `setup` was built before the rescue, so SetupFor is called again to get level 2.
    if (decision.source == Decision::Source::NoMoves && setup.level == 1 && RescueStall(current, setup))
        decision =
            m_brain.Decide(current, SetupFor(available), m_solver, m_plannedMoves, Brain::OnMiss::Report);

    switch (decision.source) {
    case Decision::Source::Nothing:
    case Decision::Source::PlanMiss:
        return true;
    case Decision::Source::EmptyMeterKing:
    case Decision::Source::King:
        PlayKingNow();
        return true;
    case Decision::Source::Plan:
    case Decision::Source::NewPlan:
    case Decision::Source::StrongLine: {
        // A move from a plan ends the run of misses; a King or a free-cell pair in between leaves
        // the count alone.
        m_missCount = 0;
        // A King of the strong line waits as long as one played by PlayKingNow.
        if (ExecuteMove(decision.move) && decision.move.IsKingRemoval() &&
            decision.source == Decision::Source::StrongLine)
            m_actionDelay = kAfterKingMs;
        // A shown hint keeps its move, so that the same hint shows until the position changes.
        if (m_clicksAllowed)
            m_brain.Played(decision, m_plannedMoves);
        return true;
    }
    case Decision::Source::CellPair: {
        const Card& cell0 = current.cells[0];
        const Card& cell1 = current.cells[1];
        if (!m_clicksAllowed) {
            SetHint(Move{0, 1, -1, 0, -1});
            return true;
        }
        // Cell 1 first, then cell 0.
        if (!PlayClicks({std::nullopt, kCellPairClick1, !cell1.selected, kCellPairClick0, !cell0.selected}))
            return false;
        m_actionDelay = 0;
        Played(Move{0, 1, -1, 0, -1});
        return true;
    }
    case Decision::Source::NoMoves:
        break;
    }
    // Reached from NoMoves alone, as the other cases return.
    ClearHint();
    SetStatus(StatusText::NoMovesLeft);
    m_gameOverHandled = 1;
    if (m_clicksAllowed)
        m_gameFinished = true;
    return true;
}
