// The strong solver: a depth-first search over every move of the game, on a compact copy of the
// position, with a table of positions already searched without success.
//
// What the search relies on (the table's rules, model/rules.cpp and practice/src/rules.js):
// - Any two exposed cards whose ranks add up to 13 pair, wherever they lie; an exposed card is a pile
//   top, the stock top or a card in an available free cell. Which pile or cell a card lies in makes no
//   difference to what it can do: a facing pair only resets the meter.
// - The meter takes no part in what is allowed (a King goes whatever it shows), so it is not looked at.
// - Cards go onto a pile only when it is empty, so a pile is always the bottom part of the pile it
//   started as, or a single card moved onto it after it emptied. Only the stock top leaves the stock,
//   and nothing goes back into it.
// - A card that is exposed stays exposed until it leaves the table: nothing covers a pile top, a
//   stock top or a cell card.
//
// Pruning, each rule keeping a winning line whenever one exists:
// 1. A King on a pile or stock top is removed at once, and nothing else is tried. A line from the
//    position with the King gone is the winning line without the King's moves: every other move stays
//    legal, since removing a top only exposes more and leaves every empty place empty.
// 2. A King in a free cell goes onto an empty pile (and is removed by rule 1 next), when there is one:
//    the same argument, for the King and both of its moves.
// 3. When every remaining card of two ranks that make 13 is exposed, two of them are paired at once.
//    Take a winning line from the position before; run it on the position after, skipping the moves
//    of the two removed cards. Where the line pairs one of them with another card of the two ranks,
//    pair that card instead with one of the opposite rank that is still there: the counts of the two
//    ranks stay equal, and every card of them stays exposed until it goes, so the pair is legal.
// 4. Empty piles are alike, and so are empty available cells: a card goes only to the first of them.
//    A pile's only card is never moved onto another empty pile (the same position, piles swapped).
// 5. Positions equal up to the order of the piles and of the available cells are searched once
//    (rule 4's reason again). Such a position found on the current line is not searched again either:
//    the search then still answers the first position right, as a plain graph search does.
// 6. When no card can be parked (no cell, or parking not allowed), a stock card leaves only with a
//    partner from outside the stock, since only the stock's top is exposed and it cannot go onto a
//    pile: a position whose stock holds more cards of a rank than there are partners outside it is
//    lost. This is what keeps games without a free cell small.
#include "solver/strong_solver.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <unordered_map>

namespace {

constexpr int kPiles = 8;
constexpr int kKing = 13;
constexpr int kStockPlace = 8; // exposed places: piles 0..7, the stock, cells 0 and 1 (9, 10)
constexpr int kCellPlace = 9;
// Lines longer than this are given up as unknown: a game needs far fewer moves, and the recursion
// stays small.
constexpr int kMaxDepth = 400;
constexpr std::uint64_t kClockEvery = 2048; // nodes between two looks at the clock
constexpr int kMaxSteps = 128;

int SideOf(int pile) {
    return pile % 2;
}

int RowOf(int pile) {
    return pile / 2;
}

enum class Kind : std::uint8_t {
    KingPile,      // a: pile
    KingStock,     //
    PairPiles,     // a, b: piles
    PairPileCell,  // a: pile, b: cell
    PairStockPile, // b: pile
    PairStockCell, // b: cell
    PairCells,     //
    PileToEmpty,   // a: pile, b: the empty pile
    CellToEmpty,   // a: cell, b: the empty pile
    ParkPile,      // a: pile, b: the empty cell
    ParkStock,     // b: the empty cell
};

// Trivial, so that a node's list of steps costs nothing until it is filled.
struct Step {
    Kind kind;
    std::int8_t a;
    std::int8_t b;
    std::int16_t order; // higher is tried first
};

Step MakeStep(Kind kind, int a = -1, int b = -1) {
    return {kind, static_cast<std::int8_t>(a), static_cast<std::int8_t>(b), 0};
}

Move ToMove(const Step& s) {
    switch (s.kind) {
    case Kind::KingPile:
        return {0, SideOf(s.a), RowOf(s.a), SideOf(s.a), RowOf(s.a)};
    case Kind::KingStock:
        return {1, -1, -1, -1, -1};
    case Kind::PairPiles:
    case Kind::PileToEmpty:
        return {0, SideOf(s.a), RowOf(s.a), SideOf(s.b), RowOf(s.b)};
    case Kind::PairPileCell:
    case Kind::ParkPile:
        return {0, SideOf(s.a), RowOf(s.a), s.b, -1};
    case Kind::PairStockPile:
        return {1, -1, -1, SideOf(s.b), RowOf(s.b)};
    case Kind::PairStockCell:
    case Kind::ParkStock:
        return {1, -1, -1, s.b, -1};
    case Kind::PairCells:
        return {0, 1, -1, 0, -1};
    case Kind::CellToEmpty:
        return {0, s.a, -1, SideOf(s.b), RowOf(s.b)};
    }
    return {};
}

// The pair of the cards at two exposed places.
Step PairOf(int p, int q) {
    if (p > q)
        std::swap(p, q);
    if (q < kStockPlace)
        return MakeStep(Kind::PairPiles, p, q);
    if (q == kStockPlace)
        return MakeStep(Kind::PairStockPile, -1, p);
    const int cell = q - kCellPlace;
    if (p < kStockPlace)
        return MakeStep(Kind::PairPileCell, p, cell);
    if (p == kStockPlace)
        return MakeStep(Kind::PairStockCell, -1, cell);
    return MakeStep(Kind::PairCells);
}

// A position as the search holds it, relative to the position the solve started from.
struct Node {
    std::array<std::uint8_t, kPiles> length{}; // the bottom `length` cards of the starting pile are left
    std::array<std::uint8_t, kPiles> single{}; // else the rank of a card moved onto the emptied pile, or 0
    std::array<std::uint8_t, 2> cells{};
    std::uint8_t stock = 0; // the bottom `stock` cards of the starting stock are left
    std::uint16_t cards = 0;
    std::array<std::uint16_t, 14> remaining{}; // cards left of each rank
};

struct Key {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

std::uint64_t HashOf(const Key& k) {
    return Mix(k.lo ^ Mix(k.hi));
}

struct KeyHash {
    std::size_t operator()(const Key& k) const { return static_cast<std::size_t>(HashOf(k)); }
};

} // namespace

// Positions searched without success in the current solve. Entries of earlier solves count as free:
// a position's key is relative to the solve's starting position, and a failure found while a position
// further up the line was set aside holds only for that solve. A full bucket gives up the entry that
// cost the least to find.
class StrongSolver::Table {
public:
    // Zeroed memory from calloc is free entries (generation 0) that the system maps only when first
    // touched, so a short solve costs no time for the table's size.
    explicit Table(int bits)
        : m_entries(static_cast<Entry*>(std::calloc(std::size_t{1} << bits, sizeof(Entry)))),
          m_mask((std::size_t{1} << bits) - 1) {
        if (!m_entries)
            throw std::bad_alloc();
    }

    void NextSolve() {
        if (++m_generation == 0) { // after four billion solves: start again from a clean table
            std::fill(m_entries.get(), m_entries.get() + m_mask + 1, Entry{});
            m_generation = 1;
        }
    }

    bool Contains(const Key& key, std::uint64_t hash) const {
        const std::size_t at = BucketOf(hash);
        for (int i = 0; i < kWays; ++i) {
            const Entry& e = m_entries[at + i];
            if (e.generation == m_generation && e.key == key)
                return true;
        }
        return false;
    }

    void Add(const Key& key, std::uint64_t hash, std::uint64_t work) {
        const std::size_t at = BucketOf(hash);
        Entry* victim = &m_entries[at];
        for (int i = 0; i < kWays; ++i) {
            Entry& e = m_entries[at + i];
            if (e.generation != m_generation) {
                victim = &e;
                break;
            }
            if (e.work < victim->work)
                victim = &e;
        }
        *victim = {key, m_generation, static_cast<std::uint32_t>(std::min<std::uint64_t>(work, UINT32_MAX))};
    }

private:
    static constexpr int kWays = 4;
    struct Entry {
        Key key;
        std::uint32_t generation = 0;
        std::uint32_t work = 0;
    };

    std::size_t BucketOf(std::uint64_t hash) const { return hash & m_mask & ~std::size_t{kWays - 1}; }

    struct Free {
        void operator()(Entry* entries) const { std::free(entries); }
    };
    std::unique_ptr<Entry[], Free> m_entries;
    std::size_t m_mask;
    std::uint32_t m_generation = 1;
};

class StrongSolver::Search {
public:
    Search(Table& table, const std::array<bool, 2>& cellAvailable, bool allowParking,
           const SolveLimits& limits)
        : m_table(table), m_cellAvailable(cellAvailable), m_allowParking(allowParking), m_limits(limits),
          m_start(std::chrono::steady_clock::now()) {}

    // False when the position cannot be searched (a card of no rank).
    bool Load(const BoardState& position, Node& node) {
        auto count = [&](int rank) {
            if (rank < 1 || rank > kKing)
                return false;
            ++node.remaining[rank];
            ++node.cards;
            return true;
        };
        for (int i = 0; i < kPiles; ++i) {
            const CardSet& pile = position.piles[i];
            m_pileSize[i] = static_cast<std::uint8_t>(pile.GetSize());
            node.length[i] = m_pileSize[i];
            for (int c = 0; c < pile.GetSize(); ++c) {
                m_piles[i][c] = static_cast<std::uint8_t>(pile.GetAt(c).rank);
                if (!count(m_piles[i][c]))
                    return false;
            }
        }
        node.stock = static_cast<std::uint8_t>(position.stock.GetSize());
        for (int c = 0; c < position.stock.GetSize(); ++c) {
            m_stock[c] = static_cast<std::uint8_t>(position.stock.GetAt(c).rank);
            if (!count(m_stock[c]))
                return false;
        }
        for (int k = 0; k < 2; ++k) {
            const int rank = position.cells[k].rank;
            node.cells[k] = static_cast<std::uint8_t>(rank);
            if (rank != 0 && !count(rank))
                return false;
        }
        for (int length = 1; length <= position.stock.GetSize(); ++length) {
            m_stockRanks[length] = m_stockRanks[length - 1];
            ++m_stockRanks[length][m_stock[length - 1]];
        }
        m_stockMustPair = !m_allowParking || (!m_cellAvailable[0] && !m_cellAvailable[1]);
        return true;
    }

    // Cards that can never leave: one in an absent cell, or ranks that cannot all be paired off.
    static bool Hopeless(const Node& node, const std::array<bool, 2>& cellAvailable) {
        for (int k = 0; k < 2; ++k)
            if (!cellAvailable[k] && node.cells[k] != 0)
                return true;
        for (int r = 1; r <= 6; ++r)
            if (node.remaining[r] != node.remaining[kKing - r])
                return true;
        return false;
    }

    enum class Outcome { Won, Lost, Aborted };

    Outcome Visit(const Node& n, int depth) {
        if (n.cards == 0)
            return Outcome::Won;
        if (OverBudget() || depth >= kMaxDepth)
            return Outcome::Aborted;
        if (m_stockMustPair && StockStranded(n))
            return Outcome::Lost;
        const Key key = KeyOf(n);
        const std::uint64_t hash = HashOf(key);
        if (m_table.Contains(key, hash) || OnPath(key, hash))
            return Outcome::Lost;
        EnterPath(key, hash);
        const std::uint64_t nodesBefore = m_nodes;
        std::array<Step, kMaxSteps> steps;
        const int count = Generate(n, steps.data());
        Outcome outcome = Outcome::Lost;
        for (int i = 0; i < count && outcome == Outcome::Lost; ++i) {
            outcome = Visit(Apply(n, steps[i]), depth + 1);
            if (outcome == Outcome::Won)
                m_line.push_back(ToMove(steps[i]));
        }
        LeavePath(hash);
        if (outcome == Outcome::Lost)
            m_table.Add(key, hash, m_nodes - nodesBefore);
        return outcome;
    }

    // The search for the most cards removed: every reachable position, each searched again only when
    // reached in fewer moves than before, so that the best end is also found by its shortest line. No
    // position is given up as lost here: a table that cannot be cleared still has cards to remove.
    // False when the budget ran out.
    bool VisitMost(const Node& n) {
        const int depth = static_cast<int>(m_steps.size());
        if (n.cards < m_bestCards || (n.cards == m_bestCards && depth < static_cast<int>(m_best.size()))) {
            m_bestCards = n.cards;
            m_best = m_steps;
        }
        if (n.cards == 0)
            return true;
        if (OverBudget() || depth >= kMaxDepth)
            return false;
        const auto [at, fresh] = m_reached.try_emplace(KeyOf(n), depth);
        if (!fresh) {
            if (at->second <= depth)
                return true;
            at->second = depth;
        }
        std::array<Step, kMaxSteps> steps;
        const int count = Generate(n, steps.data());
        for (int i = 0; i < count; ++i) {
            m_steps.push_back(ToMove(steps[i]));
            const bool complete = VisitMost(Apply(n, steps[i]));
            m_steps.pop_back();
            if (!complete)
                return false;
        }
        return true;
    }
    std::vector<Move> TakeMost() { return std::move(m_best); }
    int BestCards() const { return m_bestCards; }

    std::vector<Move> TakeLine() {
        std::reverse(m_line.begin(), m_line.end());
        return std::move(m_line);
    }
    std::uint64_t Nodes() const { return m_nodes; }

private:
    bool OverBudget() {
        ++m_nodes;
        if (m_limits.nodes != 0 && m_nodes > m_limits.nodes)
            return true;
        if (m_limits.milliseconds != 0 && m_nodes % kClockEvery == 0)
            m_outOfTime = std::chrono::steady_clock::now() - m_start >=
                          std::chrono::milliseconds(m_limits.milliseconds);
        return m_outOfTime;
    }

    // When no card can be parked, a stock card leaves only with a partner from outside the stock (only
    // its top is exposed): a rank in the stock needs as many partners outside it.
    bool StockStranded(const Node& n) const {
        const auto& inStock = m_stockRanks[n.stock];
        for (int r = 1; r < kKing; ++r)
            if (inStock[r] > n.remaining[kKing - r] - inStock[kKing - r])
                return true;
        return false;
    }

    int Top(const Node& n, int pile) const {
        if (n.single[pile] != 0)
            return n.single[pile];
        return n.length[pile] != 0 ? m_piles[pile][n.length[pile] - 1] : 0;
    }
    static int Size(const Node& n, int pile) { return n.single[pile] != 0 ? 1 : n.length[pile]; }
    int StockTop(const Node& n) const { return n.stock != 0 ? m_stock[n.stock - 1] : 0; }
    int CellCard(const Node& n, int k) const { return m_cellAvailable[k] ? n.cells[k] : 0; }

    // The exposed card at a place (piles 0..7, the stock, cells 0 and 1), 0 when none.
    int Exposed(const Node& n, int place) const {
        if (place < kStockPlace)
            return Top(n, place);
        if (place == kStockPlace)
            return StockTop(n);
        return CellCard(n, place - kCellPlace);
    }

    // The piles by what they hold, in sorted order, then the available cells sorted and the stock.
    Key KeyOf(const Node& n) const {
        std::array<std::uint16_t, kPiles> d;
        for (int i = 0; i < kPiles; ++i) {
            if (n.single[i] != 0)
                d[i] = static_cast<std::uint16_t>(512 + n.single[i]);
            else if (n.length[i] >= 2)
                d[i] = static_cast<std::uint16_t>(i * 64 + n.length[i]); // the pile never moved: its own
            else if (n.length[i] == 1)
                d[i] = static_cast<std::uint16_t>(512 + m_piles[i][0]);
            else
                d[i] = 0;
        }
        // The 19 exchanges of the shortest sorting network for eight values: no branch to mispredict.
        auto exchange = [&d](int a, int b) {
            const std::uint16_t low = std::min(d[a], d[b]);
            d[b] = std::max(d[a], d[b]);
            d[a] = low;
        };
        exchange(0, 2), exchange(1, 3), exchange(4, 6), exchange(5, 7);
        exchange(0, 4), exchange(1, 5), exchange(2, 6), exchange(3, 7);
        exchange(0, 1), exchange(2, 3), exchange(4, 5), exchange(6, 7);
        exchange(2, 4), exchange(3, 5);
        exchange(1, 4), exchange(3, 6);
        exchange(1, 2), exchange(3, 4), exchange(5, 6);
        const int c0 = CellCard(n, 0), c1 = CellCard(n, 1);
        const std::uint64_t cells = static_cast<std::uint64_t>(std::min(c0, c1) | std::max(c0, c1) << 4);
        Key k;
        for (int i = 0; i < 6; ++i)
            k.lo |= static_cast<std::uint64_t>(d[i]) << (10 * i);
        k.hi = d[6] | static_cast<std::uint64_t>(d[7]) << 10 | cells << 20 |
               static_cast<std::uint64_t>(n.stock) << 28;
        return k;
    }

    bool OnPath(const Key& key, std::uint64_t hash) const {
        if (m_pathCount[hash % m_pathCount.size()] == 0)
            return false;
        return std::find(m_path.begin(), m_path.end(), key) != m_path.end();
    }
    void EnterPath(const Key& key, std::uint64_t hash) {
        m_path.push_back(key);
        ++m_pathCount[hash % m_pathCount.size()];
    }
    void LeavePath(std::uint64_t hash) {
        m_path.pop_back();
        --m_pathCount[hash % m_pathCount.size()];
    }

    // The moves to try, best first; a single forced move when one of the first three pruning rules
    // applies.
    int Generate(const Node& n, Step* out) const {
        for (int i = 0; i < kPiles; ++i)
            if (Top(n, i) == kKing) {
                out[0] = MakeStep(Kind::KingPile, i);
                return 1;
            }
        if (StockTop(n) == kKing) {
            out[0] = MakeStep(Kind::KingStock);
            return 1;
        }
        int emptyPile = -1;
        for (int i = 0; i < kPiles && emptyPile < 0; ++i)
            if (Size(n, i) == 0)
                emptyPile = i;
        for (int k = 0; k < 2; ++k)
            if (CellCard(n, k) == kKing && emptyPile >= 0) {
                out[0] = MakeStep(Kind::CellToEmpty, k, emptyPile);
                return 1;
            }

        std::array<int, 11> rank{};
        std::array<std::uint16_t, 14> exposed{};
        for (int p = 0; p < 11; ++p)
            if ((rank[p] = Exposed(n, p)) != 0)
                ++exposed[rank[p]];
        for (int r = 1; r <= 6; ++r) {
            const int q = kKing - r;
            if (exposed[r] == 0 || exposed[q] == 0 || exposed[r] != n.remaining[r] ||
                exposed[q] != n.remaining[q])
                continue;
            const int p1 = static_cast<int>(std::find(rank.begin(), rank.end(), r) - rank.begin());
            const int p2 = static_cast<int>(std::find(rank.begin(), rank.end(), q) - rank.begin());
            out[0] = PairOf(p1, p2);
            return 1;
        }

        int count = 0;
        auto add = [&](Step s, int order) {
            s.order = static_cast<std::int16_t>(order);
            out[count++] = s;
        };
        // Pairs first: they are the only moves that remove cards. A pair that empties a cell gives
        // room back; one that uncovers a card gives a new card to pair.
        for (int p = 0; p < 11; ++p)
            for (int q = p + 1; q < 11; ++q)
                if (rank[p] != 0 && rank[q] != 0 && rank[p] + rank[q] == kKing)
                    add(PairOf(p, q), 1000 + PairValue(n, p, exposed) + PairValue(n, q, exposed));
        if (emptyPile >= 0) {
            for (int k = 0; k < 2; ++k)
                if (CellCard(n, k) != 0)
                    add(MakeStep(Kind::CellToEmpty, k, emptyPile), 500);
            for (int i = 0; i < kPiles; ++i)
                if (Size(n, i) >= 2)
                    add(MakeStep(Kind::PileToEmpty, i, emptyPile), 400);
        }
        int emptyCell = -1;
        for (int k = 0; k < 2 && emptyCell < 0; ++k)
            if (m_cellAvailable[k] && n.cells[k] == 0)
                emptyCell = k;
        if (m_allowParking && emptyCell >= 0) {
            for (int i = 0; i < kPiles; ++i)
                if (Size(n, i) != 0)
                    add(MakeStep(Kind::ParkPile, i, emptyCell), Size(n, i) >= 2 ? 300 : 100);
            if (n.stock != 0)
                add(MakeStep(Kind::ParkStock, -1, emptyCell), 250);
        }
        // A stable insertion sort: the lists are short, and it allocates nothing.
        for (int i = 1; i < count; ++i)
            for (int j = i; j > 0 && out[j - 1].order < out[j].order; --j)
                std::swap(out[j - 1], out[j]);
        return count;
    }

    // What taking the card at an exposed place away is worth, for the order of pairs: a free cell
    // back; else the card it uncovers, more when that card can go at once; else an empty pile.
    int PairValue(const Node& n, int place, const std::array<std::uint16_t, 14>& exposed) const {
        if (place >= kCellPlace)
            return 200;
        int below = 0;
        if (place == kStockPlace)
            below = n.stock >= 2 ? m_stock[n.stock - 2] : 0;
        else if (n.single[place] == 0 && n.length[place] >= 2)
            below = m_piles[place][n.length[place] - 2];
        if (below == 0)
            return 50;
        if (below == kKing)
            return 180;
        return exposed[kKing - below] > 0 ? 160 : 100;
    }

    // Takes the top card off a pile (it goes elsewhere or leaves the table).
    static void Lift(Node& n, int pile) {
        if (n.single[pile] != 0)
            n.single[pile] = 0;
        else
            --n.length[pile];
    }
    static void Gone(Node& n, int rank) {
        --n.remaining[rank];
        --n.cards;
    }

    Node Apply(const Node& from, const Step& s) const {
        Node n = from;
        switch (s.kind) {
        case Kind::KingPile:
            Gone(n, kKing);
            Lift(n, s.a);
            break;
        case Kind::KingStock:
            Gone(n, kKing);
            --n.stock;
            break;
        case Kind::PairPiles:
            Gone(n, Top(n, s.a));
            Gone(n, Top(n, s.b));
            Lift(n, s.a);
            Lift(n, s.b);
            break;
        case Kind::PairPileCell:
            Gone(n, Top(n, s.a));
            Gone(n, n.cells[s.b]);
            Lift(n, s.a);
            n.cells[s.b] = 0;
            break;
        case Kind::PairStockPile:
            Gone(n, StockTop(n));
            Gone(n, Top(n, s.b));
            --n.stock;
            Lift(n, s.b);
            break;
        case Kind::PairStockCell:
            Gone(n, StockTop(n));
            Gone(n, n.cells[s.b]);
            --n.stock;
            n.cells[s.b] = 0;
            break;
        case Kind::PairCells:
            Gone(n, n.cells[0]);
            Gone(n, n.cells[1]);
            n.cells = {0, 0};
            break;
        case Kind::PileToEmpty:
            n.single[s.b] = static_cast<std::uint8_t>(Top(n, s.a));
            Lift(n, s.a);
            break;
        case Kind::CellToEmpty:
            n.single[s.b] = n.cells[s.a];
            n.cells[s.a] = 0;
            break;
        case Kind::ParkPile:
            n.cells[s.b] = static_cast<std::uint8_t>(Top(n, s.a));
            Lift(n, s.a);
            break;
        case Kind::ParkStock:
            n.cells[s.b] = static_cast<std::uint8_t>(StockTop(n));
            --n.stock;
            break;
        }
        return n;
    }

    Table& m_table;
    const std::array<bool, 2> m_cellAvailable;
    const bool m_allowParking;
    const SolveLimits m_limits;
    const std::chrono::steady_clock::time_point m_start;
    std::uint64_t m_nodes = 0;
    bool m_outOfTime = false;

    std::array<std::array<std::uint8_t, CardSet::kCapacity>, kPiles> m_piles{};
    std::array<std::uint8_t, kPiles> m_pileSize{};
    std::array<std::uint8_t, CardSet::kCapacity> m_stock{};
    // m_stockRanks[n][r]: cards of rank r among the bottom n cards of the stock.
    std::array<std::array<std::uint8_t, 14>, CardSet::kCapacity + 1> m_stockRanks{};
    bool m_stockMustPair = false;

    std::vector<Key> m_path;
    std::array<std::uint16_t, 4096> m_pathCount{}; // positions on the line by hash, to skip most scans
    std::vector<Move> m_line;                      // the winning line, last move first

    // RemoveMost: the line to the position in hand, the fewest moves that reached each position, and
    // the best end found so far.
    std::vector<Move> m_steps;
    std::unordered_map<Key, int, KeyHash> m_reached;
    std::vector<Move> m_best;
    int m_bestCards = 1 << 16;
};

StrongSolver::StrongSolver(int tableBits) : m_tableBits(std::clamp(tableBits, 4, 30)) {}

StrongSolver::~StrongSolver() = default;

SolveResult StrongSolver::Solve(const BoardState& position, const std::array<bool, 2>& cellAvailable,
                                bool allowParking, const SolveLimits& limits) {
    if (!m_table)
        m_table = std::make_unique<Table>(m_tableBits);
    m_table->NextSolve();
    auto search = std::make_unique<Search>(*m_table, cellAvailable, allowParking, limits);
    SolveResult result;
    Node start;
    if (!search->Load(position, start))
        return result;
    if (Search::Hopeless(start, cellAvailable)) {
        result.verdict = Verdict::Lost;
        return result;
    }
    switch (search->Visit(start, 0)) {
    case Search::Outcome::Won:
        result.verdict = Verdict::Won;
        result.line = search->TakeLine();
        break;
    case Search::Outcome::Lost:
        result.verdict = Verdict::Lost;
        break;
    case Search::Outcome::Aborted:
        break;
    }
    result.nodes = search->Nodes();
    return result;
}

SolveResult StrongSolver::RemoveMost(const BoardState& position, const std::array<bool, 2>& cellAvailable,
                                     bool allowParking, const SolveLimits& limits) {
    SolveLimits bounded = limits;
    if (bounded.nodes == 0)
        bounded.nodes = kRemoveMostNodes;
    if (!m_table)
        m_table = std::make_unique<Table>(m_tableBits);
    auto search = std::make_unique<Search>(*m_table, cellAvailable, allowParking, bounded);
    SolveResult result;
    Node start;
    if (!search->Load(position, start))
        return result;
    const bool complete = search->VisitMost(start);
    result.verdict = search->BestCards() == 0 ? Verdict::Won : complete ? Verdict::Lost : Verdict::Unknown;
    result.cardsLeft = search->BestCards();
    result.line = search->TakeMost();
    result.nodes = search->Nodes();
    return result;
}
