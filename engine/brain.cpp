#include "engine/brain.h"

namespace {

// Level 2's table of searched positions in play: 2^18 entries (6 MB), ample for the play budget and
// small enough to stay quick to reach.
constexpr int kPlayTableBits = 16;

const Move kCellPair{0, 1, -1, 0, -1};

MoveData Record(const BoardState& before, const Move& move) {
    MoveData record;
    static_cast<Move&>(record) = move;
    record.before = before;
    record.after = before;
    record.after.ApplyMove(move);
    return record;
}

// The first King on a pile top (left group first, rows from the top), else on the stock top.
bool FindKing(const BoardState& current, MoveData& record) {
    for (int s = 0; s < 2; ++s)
        for (int r = 0; r < 4; ++r)
            if (!current.Pile(s, r).IsEmpty() && current.Pile(s, r).Top().IsKing()) {
                record = Record(current, Move{0, s, r, s, r});
                return true;
            }
    if (!current.stock.IsEmpty() && current.stock.Top().IsKing()) {
        record = Record(current, Move{1, -1, -1, -1, -1});
        return true;
    }
    return false;
}

// Level 1's search schedule: depths 3 to 0 with Kings waiting for an empty meter and parking as the
// setting allows; or, in the second pass, with any King and parking, then the single moves without
// the guard of single cards.
bool SearchPlan(const TwinfoldSolver& solver, const BoardState& position, std::vector<MoveData>& plan,
                const Brain::Setup& setup, bool anyKingPass) {
    const SearchOptions options{setup.cellAvailable, anyKingPass || setup.useFreeCell, anyKingPass};
    for (int depth = 3; depth >= 0; --depth)
        if (solver.Search(position, plan, 0, depth, options) != 0 && !plan.empty())
            return true;
    return anyKingPass && solver.RootSearch(position, plan, 0, 0, {setup.cellAvailable, true, true}) != 0 &&
           !plan.empty();
}

bool SameRanks(const CardSet& a, const CardSet& b) {
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a.GetAt(i).rank != b.GetAt(i).rank)
            return false;
    return true;
}

// The same cards in the same places: all that recognition tells apart (a cell emptied by a pair and
// one found empty are alike here, and so are raised and lowered cards).
bool SameCards(const BoardState& a, const BoardState& b) {
    for (int i = 0; i < 8; ++i)
        if (!SameRanks(a.piles[i], b.piles[i]))
            return false;
    return SameRanks(a.stock, b.stock) && a.cells[0].rank == b.cells[0].rank &&
           a.cells[1].rank == b.cells[1].rank;
}

} // namespace

NextAction Decision::Action() const {
    switch (source) {
    case Source::Nothing:
    case Source::PlanMiss:
        return NextAction::None;
    case Source::CellPair:
        return NextAction::CellPair;
    case Source::NoMoves:
        return NextAction::NoMoves;
    default:
        return NextAction::Move;
    }
}

Brain::Brain() : m_strong(kPlayTableBits) {}

bool Brain::AnyMove(const BoardState& position, const std::array<bool, 2>& cellAvailable) {
    std::vector<int> exposed;
    bool emptyPile = false, emptyCell = false, pileOfTwo = false;
    for (const CardSet& pile : position.piles) {
        emptyPile = emptyPile || pile.IsEmpty();
        pileOfTwo = pileOfTwo || pile.GetSize() >= 2;
        if (!pile.IsEmpty())
            exposed.push_back(pile.Top().rank);
    }
    if (!position.stock.IsEmpty())
        exposed.push_back(position.stock.Top().rank);
    const std::size_t tops = exposed.size(); // pile tops and the stock top
    for (int rank : exposed)
        if (rank == 13)
            return true; // a King on a pile or the stock goes with one click
    bool cellCard = false;
    for (int k = 0; k < 2; ++k) {
        if (!cellAvailable[k])
            continue;
        emptyCell = emptyCell || position.cells[k].rank == 0;
        if (position.cells[k].rank != 0) {
            exposed.push_back(position.cells[k].rank);
            cellCard = true;
        }
    }
    for (std::size_t i = 0; i < exposed.size(); ++i)
        for (std::size_t j = i + 1; j < exposed.size(); ++j)
            if (exposed[i] + exposed[j] == 13)
                return true;
    if (emptyCell && tops > 0)
        return true;
    return emptyPile && (cellCard || pileOfTwo);
}

void Brain::SetLimits(const SolveLimits& limits) {
    std::lock_guard lock(m_mutex);
    m_limits = limits;
}

void Brain::Forget() {
    std::lock_guard lock(m_mutex);
    m_line.clear();
}

Decision Brain::Decide(const BoardState& current, const Setup& setup, const TwinfoldSolver& solver,
                       std::vector<MoveData>& plan, OnMiss onMiss) {
    std::lock_guard lock(m_mutex);
    Decision decision;
    if (setup.level == 2 && current.CountCards() != 0 && FollowLine(current, setup, decision)) {
        plan.clear(); // a plan of level 1 from before the line would never fit again
        return decision;
    }
    return DecideNormal(current, setup, solver, plan, onMiss);
}

void Brain::Played(const Decision& decision, std::vector<MoveData>& plan) {
    std::lock_guard lock(m_mutex);
    switch (decision.source) {
    case Decision::Source::Plan:
    case Decision::Source::NewPlan:
        if (!plan.empty())
            plan.erase(plan.begin());
        break;
    case Decision::Source::StrongLine:
        if (!m_line.empty()) {
            m_lineAt.ApplyMove(m_line.front());
            m_line.erase(m_line.begin());
        }
        break;
    default:
        break;
    }
}

Decision Brain::DecideNormal(const BoardState& current, const Setup& setup, const TwinfoldSolver& solver,
                             std::vector<MoveData>& plan, OnMiss onMiss) const {
    Decision d;
    if (current.CountCards() == 0)
        return d;
    if (current.meter == 0 && FindKing(current, d.move)) {
        d.source = Decision::Source::EmptyMeterKing;
        return d;
    }
    if (!plan.empty()) {
        // Exact equality: a cell emptied by a planned pair differs from a cell read empty, so a plan
        // is followed only until a move of it empties a cell.
        if (current == plan.front().before) {
            d.source = Decision::Source::Plan;
            d.move = plan.front();
            return d;
        }
        if (onMiss == OnMiss::Report) {
            d.source = Decision::Source::PlanMiss;
            return d;
        }
        plan.clear();
    }
    if (SearchPlan(solver, current, plan, setup, false)) {
        d.source = Decision::Source::NewPlan;
        d.move = plan.front();
        return d;
    }
    if (FindKing(current, d.move)) {
        d.source = Decision::Source::King;
        return d;
    }
    if (SearchPlan(solver, current, plan, setup, true)) {
        d.source = Decision::Source::NewPlan;
        d.move = plan.front();
        return d;
    }
    const Card& cell0 = current.cells[0];
    const Card& cell1 = current.cells[1];
    if (setup.cellAvailable[0] && setup.cellAvailable[1] && cell0.rank != 0 && cell1.rank != 0 &&
        cell0.rank + cell1.rank == 13) {
        d.source = Decision::Source::CellPair;
        d.move = Record(current, kCellPair);
        return d;
    }
    d.source = Decision::Source::NoMoves;
    return d;
}

bool Brain::FollowLine(const BoardState& current, const Setup& setup, Decision& decision) {
    const bool fits = !m_line.empty() && m_lineCells == setup.cellAvailable &&
                      m_lineParking == setup.useFreeCell && SameCards(current, m_lineAt);
    if (!fits) {
        m_line.clear();
        SolveResult result = m_strong.Solve(current, setup.cellAvailable, setup.useFreeCell, m_limits);
        // A table proved lost is played to its own end: the line that removes the most cards, so that
        // the table's rule ends the game instead of a position where nothing is found.
        if (result.verdict == Verdict::Lost)
            result = m_strong.RemoveMost(current, setup.cellAvailable, setup.useFreeCell, m_limits);
        else if (result.verdict != Verdict::Won)
            return false;
        if (result.line.empty())
            return false;
        BoardState end = current;
        for (const Move& move : result.line)
            end.ApplyMove(move);
        // Never expected: a line the rules do not play out as the solver said is not followed.
        if (end.CountCards() != (result.verdict == Verdict::Won ? 0 : result.cardsLeft))
            return false;
        m_line = std::move(result.line);
        m_lineAt = current;
        m_lineCells = setup.cellAvailable;
        m_lineParking = setup.useFreeCell;
    }
    decision.source = Decision::Source::StrongLine;
    decision.move = Record(current, m_line.front());
    return true;
}
