#pragma once

#include "base/pictures.h"
#include "base/pixel_image.h"
#include "model/card.h"

#include <array>

// Reads pictures of the game area with the template bitmaps it carries: the cards of the piles, the
// stock and the free cells, the meter, and whether one of the game's other pictures shows at a point.
// Every point is in capture coordinates of the 500 x 490 area.
class TableReader {
public:
    // Loads the templates; a missing one leaves TemplatesLoaded false and reads less, quietly.
    TableReader();

    bool TemplatesLoaded() const { return m_templatesLoaded; }
    // Whether the template `resourceId` (one of kMiscResources) matches `picture` with its top-left
    // at `at`, within `distance`.
    bool Shows(int resourceId, const PixelImage& picture, Point at, double distance) const;
    // Tests the rank shapes of `family` (0 any, 1 left piles, 2 right piles) with their top-left at
    // (x, y); sets the card's rank at the first match, else leaves the card as it is.
    void ReadCardAt(int x, int y, const PixelImage& picture, Card& card, int family) const;
    // Reads the piles, the stock and the free cells into `table` (cleared first, its meter left
    // alone) and which free cells exist into `cellAvailable`; returns the number of cards read.
    int ReadCards(const PixelImage& picture, BoardState& table, std::array<int, 2>& cellAvailable) const;
    // The meter's mark (1..3), 0 when none shows.
    int ReadMeter(const PixelImage& picture) const;

    // The key colour of every template: its white pixels are never compared.
    static constexpr Colour kTemplateKey = 0xFFFFFF;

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

    std::array<PixelImage, 14> m_rightRankTpl;
    std::array<PixelImage, 14> m_leftRankTpl;
    std::array<PixelImage, 14> m_commonRankTpl;
    std::array<PixelImage, 3> m_meterTpl;
    std::array<PixelImage, 28> m_miscTpl;
    PixelImage m_tenTpl;
    PixelImage m_fiveTpl;
    bool m_templatesLoaded = true;
};
