// Reading the position from a picture of the game area. Every point below is in capture coordinates
// of the 500 x 490 area; a template matches when its non-white pixels all lie near the picture's.
#include "engine/table_reader.h"

#include <iterator>

namespace {

constexpr int kPileRows = 4;
constexpr int kCardPlaces = 8; // card places along one pile
constexpr int kPileStepX = 16;
constexpr int kRowStepY = 73;
constexpr int kRaised = 3;     // a selected card is drawn this much up and to the left
constexpr int kShiftedTry = 2; // a right-pile card not found is looked for this much to the right
constexpr int kStockY = 412;
constexpr int kStockSearchTop = 404;
constexpr int kStockSearchBottom = 416;
constexpr int kStockFirstX = 11;
constexpr int kStockStepX = 14;
constexpr int kStockCardsBelow = 9; // the covered stock cards, each showing its left edge
constexpr int kStockTopX = 151;
constexpr Point kEmptyStockAt{60, 435};
constexpr int kCellLowerTry = 1; // cell 0's card is sometimes drawn one pixel lower
constexpr Point kMeterMarks[] = {{419, 487}, {456, 487}, {488, 487}};

constexpr int kQueen = 12;
constexpr int kKing = 13;

// How far a template's pixels may lie from the picture's. The left piles' rank shapes resemble each
// other more than the others, so they are held closer; the King on the right and the extra common
// shapes are drawn less evenly and get more room.
constexpr double kLeftRankDistance = 90;
constexpr double kRankDistance = 100;
constexpr double kLooseRankDistance = 130;
constexpr double kEmptyStockDistance = 70;
constexpr double kCellProbeDistance = 140;
constexpr double kMeterDistance = 70;

enum Family { kAnyFamily = 0, kLeftFamily = 1, kRightFamily = 2 };

// The two groups of piles. Cards are read from left to right at each row; on the left the exposed
// card is the last of them, on the right the first, the one nearest the middle in both.
struct PileSide {
    int family;
    Point firstCard;   // top-left of the leftmost card place of row 0
    bool exposedFirst; // the leftmost card is the exposed one
    bool shiftedTry;   // a card not found is looked for again a little to the right
};

constexpr PileSide kPileSides[] = {
    {kLeftFamily, {47, 117}, false, false},
    {kRightFamily, {304, 159}, true, true},
};

struct CellProbes {
    int slotId;
    Point slot;
    int coverId;
    Point cover;
    Point card;
    bool thirdTry; // cell 0 also looks kCellLowerTry lower
};

const CellProbes kCellProbes[2] = {
    {picture::kCellSlot0, {207, 100}, picture::kCellCover0, {227, 72}, {215, 27}, true},
    {picture::kCellSlot1, {143, 97}, picture::kCellCover1, {164, 72}, {152, 27}, false},
};

} // namespace

TableReader::TableReader() {
    auto load = [this](PixelImage& bitmap, int id) {
        if (!bitmap.LoadFromResource(id))
            m_templatesLoaded = false;
    };
    // Entry i of each family is rank i; entry 0 is the picture before rank A, a layout probe.
    for (int i = 0; i < 14; ++i) {
        load(m_rightRankTpl[i], picture::kRightRankA - 1 + i);
        load(m_leftRankTpl[i], picture::kLeftRankA - 1 + i);
        load(m_commonRankTpl[i], picture::kCommonRankA - 1 + i);
    }
    load(m_tenTpl, picture::kRightRankTExtra1);
    load(m_fiveTpl, picture::kRightRank5Extra1);
    for (int i = 0; i < 3; ++i)
        load(m_meterTpl[i], picture::kMeter1 + i);
    for (std::size_t i = 0; i < kMiscResources.size(); ++i)
        load(m_miscTpl[i], kMiscResources[i]);
}

const PixelImage& TableReader::Misc(int resourceId) const {
    for (std::size_t i = 0; i < kMiscResources.size(); ++i)
        if (kMiscResources[i] == resourceId)
            return m_miscTpl[i];
    static const PixelImage s_none;
    return s_none;
}

bool TableReader::Shows(int resourceId, const PixelImage& picture, Point at, double distance) const {
    return Misc(resourceId).MatchesAt(picture, at.x, at.y, kTemplateKey, distance);
}

void TableReader::ReadCardAt(int x, int y, const PixelImage& picture, Card& card, int family) const {
    auto at = [&](const PixelImage& tpl, double distance) {
        return tpl.MatchesAt(picture, x, y, kTemplateKey, distance);
    };
    if (family == kAnyFamily || family == kLeftFamily) {
        for (int i = 1; i <= kQueen; ++i)
            if (at(m_leftRankTpl[i], kLeftRankDistance)) {
                card.rank = i;
                return;
            }
        if (at(m_leftRankTpl[kKing], kRankDistance)) {
            card.rank = kKing;
            return;
        }
    }
    if (family == kAnyFamily || family == kRightFamily) {
        const struct {
            const PixelImage& tpl;
            int rank;
        } extras[] = {{m_tenTpl, 10}, {m_fiveTpl, 5}, {Misc(picture::kRightRank5Extra2), 5}};
        for (const auto& e : extras)
            if (at(e.tpl, kRankDistance)) {
                card.rank = e.rank;
                return;
            }
        for (int i = 1; i <= kQueen; ++i)
            if (at(m_rightRankTpl[i], kRankDistance)) {
                card.rank = i;
                return;
            }
        if (at(m_rightRankTpl[kKing], kLooseRankDistance)) {
            card.rank = kKing;
            return;
        }
    }
    for (int i = 1; i <= kKing; ++i)
        if (at(m_commonRankTpl[i], kRankDistance)) {
            card.rank = i;
            return;
        }
    const std::pair<int, int> shapes[] = {{picture::kCommonRank6Extra1, 6}, {picture::kCommonRank6Extra2, 6},
                                          {picture::kCommonRank6Extra3, 6}, {picture::kCommonRank7Extra1, 7},
                                          {picture::kCommonRank4Extra1, 4}, {picture::kCommonRankJExtra1, 11},
                                          {picture::kCommonRankQExtra1, 12}};
    for (const auto& [id, rank] : shapes)
        if (at(Misc(id), kLooseRankDistance)) {
            card.rank = rank;
            return;
        }
}

int TableReader::ReadCards(const PixelImage& picture, BoardState& table,
                           std::array<int, 2>& cellAvailable) const {
    auto shows = [&](const PixelImage& tpl, Point at, double distance) {
        return tpl.MatchesAt(picture, at.x, at.y, kTemplateKey, distance);
    };
    int count = 0;
    table.Clear();

    for (int side = 0; side < static_cast<int>(std::size(kPileSides)); ++side) {
        const PileSide& pileSide = kPileSides[side];
        for (int r = 0; r < kPileRows; ++r) {
            const int y = pileSide.firstCard.y + kRowStepY * r;
            for (int i = 0; i < kCardPlaces; ++i) {
                const int x = pileSide.firstCard.x + kPileStepX * i;
                Card card;
                ReadCardAt(x, y, picture, card, pileSide.family);
                if (card.rank == 0) {
                    ReadCardAt(x - kRaised, y - kRaised, picture, card, pileSide.family);
                    card.selected = card.rank != 0;
                }
                if (card.rank == 0 && pileSide.shiftedTry)
                    ReadCardAt(x + kShiftedTry, y, picture, card, pileSide.family);
                if (card.rank == 0)
                    continue;
                CardSet& pile = table.Pile(side, r);
                if (pileSide.exposedFirst)
                    pile.InsertAt(0, card);
                else
                    pile.Add(card);
                ++count;
            }
        }
    }

    if (!shows(Misc(picture::kEmptyStock), kEmptyStockAt, kEmptyStockDistance)) {
        for (int k = 0; k <= kStockCardsBelow; ++k) {
            const int x = k < kStockCardsBelow ? kStockFirstX + kStockStepX * k : kStockTopX;
            Card card;
            ReadCardAt(x, kStockY, picture, card, kAnyFamily);
            for (int y = kStockSearchTop; card.rank == 0 && y <= kStockSearchBottom; ++y)
                ReadCardAt(x, y, picture, card, kAnyFamily);
            if (card.rank != 0) {
                table.stock.Add(card);
                ++count;
            }
        }
    }

    for (int k = 0; k < static_cast<int>(std::size(kCellProbes)); ++k) {
        const CellProbes& probe = kCellProbes[k];
        Card& cell = table.cells[k];
        if (shows(Misc(probe.slotId), probe.slot, kCellProbeDistance) &&
            !shows(Misc(probe.coverId), probe.cover, kCellProbeDistance)) {
            cell.selected = false;
            cellAvailable[k] = 1;
            continue;
        }
        cellAvailable[k] = 0;
        const struct {
            int dy;
            bool selected;
        } tries[] = {{0, false}, {-kRaised, true}, {kCellLowerTry, false}};
        for (const auto& t : tries) {
            if (t.dy == kCellLowerTry && !probe.thirdTry)
                break;
            Card card;
            ReadCardAt(probe.card.x, probe.card.y + t.dy, picture, card, kAnyFamily);
            if (card.rank != 0) {
                card.selected = t.selected;
                cell = card;
                cellAvailable[k] = 1;
                ++count;
                break;
            }
        }
    }

    return count;
}

int TableReader::ReadMeter(const PixelImage& picture) const {
    auto shows = [&](const PixelImage& tpl, Point at, double distance) {
        return tpl.MatchesAt(picture, at.x, at.y, kTemplateKey, distance);
    };
    int meter = 0;
    for (int m = 0; m < static_cast<int>(std::size(kMeterMarks)); ++m)
        if (shows(m_meterTpl[m], kMeterMarks[m], kMeterDistance))
            meter = m + 1;
    return meter;
}
