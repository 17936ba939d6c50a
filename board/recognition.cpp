// Reading the position from a picture of the game area. Every point below is in capture coordinates
// of the 500 x 490 area; a template matches when its non-white pixels all lie near the picture's.
#include "board/twinfold_board.h"
#include "screen/input.h"
#include "screen/screen_capture.h"

namespace {

constexpr int kLeftPileX = 47;
constexpr int kLeftPileY = 117;
constexpr int kRightPileX = 304;
constexpr int kRightPileY = 159;
constexpr int kPileStepX = 16;
constexpr int kRowStepY = 73;
constexpr int kRaised = 3;
constexpr int kStockY = 412;
constexpr int kStockSearchTop = 404;
constexpr int kStockSearchBottom = 416;
constexpr int kStockTopX = 151;

enum Family { kAnyFamily = 0, kLeftFamily = 1, kRightFamily = 2 };

struct CellProbes {
    int slotId;
    Point slot;
    int coverId;
    Point cover;
    Point card;
    bool thirdTry; // cell 0 also looks one pixel lower
};

const CellProbes kCellProbes[2] = {
    {picture::kCellSlot0, {207, 100}, picture::kCellCover0, {227, 72}, {215, 27}, true},
    {picture::kCellSlot1, {143, 97}, picture::kCellCover1, {164, 72}, {152, 27}, false},
};

} // namespace

void CTwinfoldBoard::ReadCardAt(int x, int y, const CExtBitmap& picture, Card& card, int family) const {
    auto at = [&](const CExtBitmap& tpl, double distance) {
        return tpl.MatchesAt(picture, x, y, kTemplateKey, distance);
    };
    if (family == kAnyFamily || family == kLeftFamily) {
        for (int i = 1; i <= 12; ++i)
            if (at(m_leftRankTpl[i], 90)) {
                card.rank = i;
                return;
            }
        if (at(m_leftRankTpl[13], 100)) {
            card.rank = 13;
            return;
        }
    }
    if (family == kAnyFamily || family == kRightFamily) {
        const struct {
            const CExtBitmap& tpl;
            int rank;
        } extras[] = {{m_tenTpl, 10}, {m_fiveTpl, 5}, {Misc(picture::kRightRank5Extra2), 5}};
        for (const auto& e : extras)
            if (at(e.tpl, 100)) {
                card.rank = e.rank;
                return;
            }
        for (int i = 1; i <= 12; ++i)
            if (at(m_rightRankTpl[i], 100)) {
                card.rank = i;
                return;
            }
        if (at(m_rightRankTpl[13], 130)) {
            card.rank = 13;
            return;
        }
    }
    for (int i = 1; i <= 13; ++i)
        if (at(m_commonRankTpl[i], 100)) {
            card.rank = i;
            return;
        }
    const std::pair<int, int> shapes[] = {{picture::kCommonRank6Extra1, 6}, {picture::kCommonRank6Extra2, 6},
                                          {picture::kCommonRank6Extra3, 6}, {picture::kCommonRank7Extra1, 7},
                                          {picture::kCommonRank4Extra1, 4}, {picture::kCommonRankJExtra1, 11},
                                          {picture::kCommonRankQExtra1, 12}};
    for (const auto& [id, rank] : shapes)
        if (at(Misc(id), 130)) {
            card.rank = rank;
            return;
        }
}

bool CTwinfoldBoard::ScanBoard(const Rect* gameRect) {
    if (!IsMouseFree(m_desktop)) {
        SetStatus(StatusText::Waiting);
        m_boardFound = false;
        return true;
    }
    CExtBitmap picture;
    int bitsPerPixel = 0;
    if (!gameRect || !CaptureScreen(m_desktop, *gameRect, picture, bitsPerPixel)) {
        m_boardFound = false;
        m_gameWnd = kNoWindow;
        const WindowId last = m_lastGameWnd;
        SetStatus(last == kNoWindow || !m_desktop.IsWindow(last) ? StatusText::GameNotFound
                                                                 : StatusText::Waiting);
        return true;
    }
    return ScanPicture(picture, bitsPerPixel);
}

bool CTwinfoldBoard::ScanPicture(const CExtBitmap& picture, int bitsPerPixel) {
    std::lock_guard lock(m_lock);
    m_captureBitsPerPixel = bitsPerPixel;
    if (bitsPerPixel == 8) {
        m_boardFound = false;
        m_gameWnd = kNoWindow;
        const WindowId last = m_lastGameWnd;
        SetStatus(last == kNoWindow || !m_desktop.IsWindow(last) ? StatusText::GameNotFound
                                                                 : StatusText::NoColourMode);
        return true;
    }
    if (HandleScreens(picture)) {
        m_boardFound = false;
        ClearHint();
        return true;
    }
    if (!m_boardFound) {
        // The anchor has been missing for a while: look for the game window afresh.
        if (m_waitCount > 10)
            m_gameWnd = kNoWindow;
        return true;
    }

    int count = 0;
    m_current.Clear();

    for (int r = 0; r < 4; ++r) {
        const int y = kLeftPileY + kRowStepY * r;
        for (int i = 0; i < 8; ++i) {
            const int x = kLeftPileX + kPileStepX * i;
            Card card;
            ReadCardAt(x, y, picture, card, kLeftFamily);
            if (card.rank == 0) {
                ReadCardAt(x - kRaised, y - kRaised, picture, card, kLeftFamily);
                card.selected = card.rank != 0;
            }
            if (card.rank != 0) {
                m_current.Pile(0, r).Add(card);
                ++count;
            }
        }
    }

    for (int r = 0; r < 4; ++r) {
        const int y = kRightPileY + kRowStepY * r;
        for (int i = 0; i < 8; ++i) {
            const int x = kRightPileX + kPileStepX * i;
            Card card;
            ReadCardAt(x, y, picture, card, kRightFamily);
            if (card.rank == 0) {
                ReadCardAt(x - kRaised, y - kRaised, picture, card, kRightFamily);
                card.selected = card.rank != 0;
            }
            if (card.rank == 0)
                ReadCardAt(x + 2, y, picture, card, kRightFamily);
            if (card.rank != 0) {
                // Read from the middle outwards, so the card nearest the middle ends up on top.
                m_current.Pile(1, r).InsertAt(0, card);
                ++count;
            }
        }
    }

    if (!Misc(picture::kEmptyStock).MatchesAt(picture, 60, 435, kTemplateKey, 70)) {
        for (int k = 0; k <= 9; ++k) {
            const int x = k < 9 ? 11 + 14 * k : kStockTopX;
            Card card;
            ReadCardAt(x, kStockY, picture, card, kAnyFamily);
            for (int y = kStockSearchTop; card.rank == 0 && y <= kStockSearchBottom; ++y)
                ReadCardAt(x, y, picture, card, kAnyFamily);
            if (card.rank != 0) {
                m_current.stock.Add(card);
                ++count;
            }
        }
    }

    for (int k = 0; k < 2; ++k) {
        const CellProbes& probe = kCellProbes[k];
        Card& cell = m_current.cells[k];
        if (Misc(probe.slotId).MatchesAt(picture, probe.slot.x, probe.slot.y, kTemplateKey, 140) &&
            !Misc(probe.coverId).MatchesAt(picture, probe.cover.x, probe.cover.y, kTemplateKey, 140)) {
            cell.selected = false;
            m_cellAvailable[k] = 1;
            continue;
        }
        m_cellAvailable[k] = 0;
        const struct {
            int dy;
            bool selected;
        } tries[] = {{0, false}, {-kRaised, true}, {1, false}};
        for (const auto& t : tries) {
            if (t.dy == 1 && !probe.thirdTry)
                break;
            Card card;
            ReadCardAt(probe.card.x, probe.card.y + t.dy, picture, card, kAnyFamily);
            if (card.rank != 0) {
                card.selected = t.selected;
                cell = card;
                m_cellAvailable[k] = 1;
                ++count;
                break;
            }
        }
    }

    if (count == 0) {
        SetStatus(StatusText::MonitoringGame);
        m_boardFound = false;
        return true;
    }
    m_current.meter = 0;
    const Point marks[3] = {{419, 487}, {456, 487}, {488, 487}};
    for (int m = 0; m < 3; ++m)
        if (m_meterTpl[m].MatchesAt(picture, marks[m].x, marks[m].y, kTemplateKey, 70))
            m_current.meter = m + 1;
    return true;
}
