// Reading the practice table's pictures: the resources, screenshots read card by card, every rank at
// every place the scan looks.
#include "engine/table_reader.h"
#include "screen/screen_capture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace {

// Indexed from 0, so rank r is at index r - 1, and the ten is the single letter T: index 9 gives
// the file name "ranks/T-plain.png".
const char* const kRanks = "A23456789TJQK";

// The first part checks each picture by its number. The last lines then check that a newly built
// engine, on a desktop without a game, has its templates loaded, so loading them depends on no
// window and no scan.
TEST(Resources, EveryPictureIsThereAtItsSize) {
    struct Size {
        int id, w, h;
    };
    std::vector<Size> sizes{{51, 1, 1},      {130, 1, 1},     {2000, 59, 1},  {151, 61, 1}, {5075, 261, 1},
                            {5073, 4, 6},    {5074, 5, 6},    {5085, 5, 3},   {5086, 5, 3}, {5087, 4, 3},
                            {5095, 6, 3},    {5096, 8, 3},    {5089, 6, 3},   {5071, 5, 5}, {5072, 9, 7},
                            {5079, 5, 5},    {5080, 2, 6},    {5083, 5, 5},   {5084, 7, 3}, {5088, 11, 11},
                            {5054, 7, 4},    {5055, 55, 1},   {5056, 5, 2},   {5057, 4, 4}, {5058, 7, 3},
                            {5059, 9, 1},    {5060, 34, 2},   {5062, 40, 1},  {5064, 5, 3}, {5065, 17, 1},
                            {5066, 3, 4},    {138, 75, 1},    {139, 62, 1},   {140, 45, 1}, {165, 15, 15},
                            {188, 15, 15},   {187, 11, 11},   {166, 7, 23},   {167, 8, 23}, {5090, 100, 50},
                            {5092, 100, 50}, {5093, 100, 50}, {5094, 100, 50}};
    // Entry i holds the width and height of picture 2001 + i; the next two tables do the same from
    // 152 and from 52. For i = 9 the loop below expects picture 2010 at 11 by 4, picture 161 at 6
    // by 3 and picture 61 at 11 by 7. The order of the entries therefore matters as much as their
    // values.
    const int left[13][2] = {{5, 4}, {5, 5},   {4, 16}, {5, 5},  {3, 2}, {5, 5}, {2, 6},
                             {5, 5}, {11, 14}, {11, 4}, {11, 3}, {7, 5}, {10, 3}};
    const int right[13][2] = {{4, 8},  {3, 4},  {3, 3}, {5, 5},  {5, 3}, {11, 3}, {3, 7},
                              {3, 12}, {2, 13}, {6, 3}, {11, 3}, {6, 2}, {9, 5}};
    const int common[13][2] = {{5, 4},  {6, 20}, {3, 16}, {5, 6}, {3, 3}, {7, 4}, {2, 21},
                               {3, 11}, {3, 6},  {11, 7}, {7, 6}, {4, 4}, {7, 6}};
    for (int i = 0; i < 13; ++i) {
        sizes.push_back({2001 + i, left[i][0], left[i][1]});
        sizes.push_back({152 + i, right[i][0], right[i][1]});
        sizes.push_back({52 + i, common[i][0], common[i][1]});
    }
    for (const Size& s : sizes) {
        PixelImage picture;
        // An assertion, not an expectation: the size of a picture that failed to load would say
        // nothing.
        ASSERT_TRUE(picture.LoadFromResource(s.id)) << s.id;
        EXPECT_EQ(picture.GetSize(), (Point{s.w, s.h})) << s.id;
    }
    FakeDesktop desktop;
    EXPECT_TRUE(Engine(desktop).Reader().TemplatesLoaded());
}

// Both pictures are a single pixel in the size list above, so one pixel decides each comparison.
// The table is sampled at every seventh pixel across and down, not at every one.
TEST(Resources, TheUnusedPicturesNeverMatch) {
    const PixelImage table = LoadPicture(FixtureNamed("area-seed-2024.png").Path());
    for (int id : {51, 130}) {
        PixelImage picture;
        ASSERT_TRUE(picture.LoadFromResource(id));
        for (int y = 0; y < table.Height(); y += 7)
            for (int x = 0; x < table.Width(); x += 7)
                ASSERT_FALSE(picture.MatchesAt(table, x, y, 0xFFFFFF, 1000.0)) << id;
    }
}

// Every screenshot of the card table, found in its browser window by the program's locator and
// read by the scan, gives back the position the table showed, card by card with raised cards.
TEST(Recognition, ScreenshotsOfTheTableReadBackCardByCard) {
    int read = 0;
    for (const Fixture& f : LoadFixtures()) {
        // Keeps only screenshots that show the table with a card in at least one pile. The test is
        // on the start of the text, so a table with eight empty piles is skipped even when its
        // stock or cells hold cards.
        if (f.screen != 0 || f.position.rfind("-/-/-/-/-/-/-/- ", 0) == 0)
            continue;
        SCOPED_TRACE(f.file);
        GameOnDesktop game(f);
        ASSERT_TRUE(game.Locate());
        // The origin is the anchor's place, not the corner of the game area: it lies 89 pixels
        // right of that corner and 19 below it. The bare game area further down, with its corner
        // at 0, 0, therefore gives exactly 89, 19.
        EXPECT_EQ(game.engine.Locator().Location().origin, (Point{f.area.x + 89, f.area.y + 19}));
        ASSERT_TRUE(game.Scan());
        EXPECT_TRUE(game.engine.BoardFound());
        EXPECT_EQ(GameScreenNumber(game.engine.GameScreenInView()), 0);
        EXPECT_EQ(game.engine.GetStatusText(), "Monitoring game...");
        const auto differences =
            Differences(CurrentPosition(game.engine), AsTheScanSeesIt(ParseOrFail(f.position)));
        EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
        ++read;
    }
    // Without this floor the test would pass when no fixture is loaded or the filter above skips
    // too many.
    EXPECT_GE(read, 40) << "fixtures missing";
}

// The fixtures between them show what the scan must tell apart.
TEST(Recognition, TheFixturesShowEverySituation) {
    bool raisedLeft = false, raisedRight = false, raisedCell = false, oneCell = false, noCell = false,
         emptyStock = false;
    // Indexed directly by the meter and the screen number of a fixture, so these must stay within
    // 0 to 3 and 0 to 13. A new game screen needs a larger array and a higher bound in the last
    // loop.
    bool meter[4] = {};
    bool screens[14] = {};
    for (const Fixture& f : FixturesWhere([](const Fixture& f) { return f.IsWindow(); })) {
        screens[f.screen] = true;
        if (f.screen != 0)
            continue;
        const Position p = ParseOrFail(f.position);
        for (int row = 0; row < 4; ++row) {
            // The emptiness check has to come first, as it keeps Top from being called on a pile
            // without cards.
            raisedLeft |= !p.state.Pile(0, row).IsEmpty() && p.state.Pile(0, row).Top().selected;
            raisedRight |= !p.state.Pile(1, row).IsEmpty() && p.state.Pile(1, row).Top().selected;
        }
        raisedCell |= p.state.cells[0].selected || p.state.cells[1].selected;
        // Unequal flags mean that exactly one of the two cells is available.
        oneCell |= p.cellAvailable[0] != p.cellAvailable[1];
        noCell |= !p.cellAvailable[0] && !p.cellAvailable[1];
        // A table without any card has an empty stock too; the card count keeps it from passing as
        // the situation wanted here.
        emptyStock |= p.state.stock.IsEmpty() && p.state.CountCards() > 0;
        meter[p.state.meter] = true;
    }
    EXPECT_TRUE(raisedLeft && raisedRight && raisedCell && oneCell && noCell && emptyStock);
    for (int m = 0; m < 4; ++m)
        EXPECT_TRUE(meter[m]) << "meter " << m;
    for (int n = 0; n <= 13; ++n)
        EXPECT_TRUE(screens[n]) << "screen " << n;
}

TEST(Recognition, TheBareGameAreaIsFoundAndRead) {
    const Fixture& f = FixtureNamed("area-seed-2024.png");
    GameOnDesktop game(f);
    ASSERT_TRUE(game.Locate());
    EXPECT_EQ(game.engine.Locator().Location().origin, (Point{89, 19}));
    ASSERT_TRUE(game.Scan());
    EXPECT_TRUE(Differences(CurrentPosition(game.engine), ParseOrFail(f.position)).empty());
}

// Screenshots of the table in a browser that shows the page enlarged (display scale times zoom; Chromium's
// device scale factor, Firefox's pixels per page pixel): the game is found at that scale and its area, read
// back at 1:1, reads the position the table shows. A click for a board point lands on the screen pixel that
// shows that point.
TEST(Recognition, TablesShownAtEveryScaleReadExactly) {
    const std::vector<ScaledFixture> fixtures = LoadScaledFixtures();
    // The pairs hold the scale recorded with the fixture, not the measured one, which is why they
    // can be compared exactly with the literals at the end.
    std::set<std::pair<std::string, double>> shown;
    for (const ScaledFixture& f : fixtures) {
        if (f.screen != 0)
            continue;
        SCOPED_TRACE(f.file);
        const PixelImage picture = LoadPicture(f.Path());
        GameOnDesktop game(picture);
        ASSERT_TRUE(game.Locate());
        EXPECT_NEAR(game.engine.Locator().Location().scale, f.scale, kMeasuredScaleLeeway);
        const Rect area = game.GameArea();
        // Rounded outwards, and the browser may round the game's own size to whole pixels first.
        EXPECT_NEAR(area.Width(), 500 * f.scale, 3);
        EXPECT_NEAR(area.Height(), 490 * f.scale, 3);
        ASSERT_TRUE(game.Scan());
        const auto differences = Differences(CurrentPosition(game.engine), ParseOrFail(f.position));
        EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);

        PixelImage read;
        int bitsPerPixel = 0;
        ASSERT_TRUE(
            CaptureGameArea(game.desktop, game.engine.Locator().Location(), area, read, bitsPerPixel));
        // Board points have the game area's left edge at x = 20, so the first and last points are
        // its corners: 20, 0 is column 0 of row 0, and 519, 489 is column 499 of row 489. The
        // corners are where a rounding error in the scale would first push a click outside the
        // area.
        for (const Point engine : {Point{20, 0}, Point{151, 412}, Point{304, 159}, Point{519, 489}}) {
            Point screen = engine;
            // The point is converted in place, so the loop's own point stays in board coordinates
            // for the comparison below.
            ASSERT_TRUE(game.engine.GetHands().BoardToScreen(game.engine.GameWindow(), screen));
            const Point inPicture{screen.x - GameOnDesktop::kWindowTopLeft.x,
                                  screen.y - GameOnDesktop::kWindowTopLeft.y};
            // The pixel under the click must have exactly the colour that the 1:1 reading holds
            // for the same board point, so clicking and reading have to agree on how a scaled
            // pixel is picked. For board point 151, 412 the reading is taken at column 131, row
            // 412. The mask leaves out the top byte, which is no part of the colour.
            EXPECT_EQ(picture.Row(inPicture.y)[inPicture.x] & 0xFFFFFF,
                      read.Row(engine.y)[engine.x - 20] & 0xFFFFFF)
                << "board point " << engine.x << ", " << engine.y;
            EXPECT_TRUE(area.Contains(screen)) << "board point " << engine.x << ", " << engine.y;
        }
        shown.insert({f.browser, f.scale});
    }
    // The common scales, and a browser zoom of 110 %, KDE's 120 %, 133 % and a 4K laptop's 250 % and 300 %.
    EXPECT_EQ(shown, (std::set<std::pair<std::string, double>>{{"chromium", 1.1},
                                                               {"chromium", 1.2},
                                                               {"chromium", 1.25},
                                                               {"chromium", 1.33},
                                                               {"chromium", 1.5},
                                                               {"chromium", 1.75},
                                                               {"chromium", 2},
                                                               {"chromium", 2.5},
                                                               {"chromium", 3},
                                                               {"firefox", 1.5},
                                                               {"firefox", 2}}));
}

// The rank sheets: for every rank, a table with all eight piles full, both cells and a full stock,
// and a table with every pile top, both cells and the stock top raised beside piles of every length.
struct Probe {
    // Names the place in the failure message only; nothing is looked up by it.
    std::string where;
    Point at;
    // Passed on to ReadCardAt: 1 for the left piles, 2 for the right piles, 0 for the stock and
    // the cells.
    int family;
    int rank; // expected; 0 = no card
};

// Lists where to read a rank sheet and what must come back. Each pile slot and each cell is probed
// at both its flat and its raised place, and at most one of the two expects a rank. The other
// expects 0, so a card read at the wrong height fails as surely as a card missed.
std::vector<Probe> ProbesOf(const Position& shown) {
    std::vector<Probe> out;
    for (int row = 0; row < 4; ++row) {
        const CardSet& left = shown.state.Pile(0, row);
        for (int slot = 0; slot < 8; ++slot) {
            // Left piles end at slot 7, so a shorter pile leaves its first slots empty. With three
            // cards, slot 5 gives card 0, slot 7 gives card 2, and slot 4 gives -1, which means no
            // card.
            const int i = slot - (8 - left.GetSize());
            const Card none;
            const Card& c = i >= 0 ? left.GetAt(i) : none;
            const Point at{47 + 16 * slot, 117 + 73 * row};
            const std::string where = "left row " + std::to_string(row) + " slot " + std::to_string(slot);
            out.push_back({where, at, 1, c.selected ? 0 : c.rank});
            out.push_back({where + " raised", {at.x - 3, at.y - 3}, 1, c.selected ? c.rank : 0});
        }
        const CardSet& right = shown.state.Pile(1, row);
        for (int slot = 0; slot < 8; ++slot) {
            // Right piles run the other way, with the top card at slot 0. With three cards, slot 0
            // gives card 2, slot 2 gives card 0, and slot 3 gives -1.
            const int i = right.GetSize() - 1 - slot;
            const Card none;
            const Card& c = i >= 0 ? right.GetAt(i) : none;
            const Point at{304 + 16 * slot, 159 + 73 * row};
            const std::string where = "right row " + std::to_string(row) + " slot " + std::to_string(slot);
            out.push_back({where, at, 2, c.selected ? 0 : c.rank});
            out.push_back({where + " raised", {at.x - 3, at.y - 3}, 2, c.selected ? c.rank : 0});
            // An empty slot must also read as empty two pixels to the right of its place.
            if (c.rank == 0)
                out.push_back({where + " shifted", {at.x + 2, at.y}, 2, 0});
        }
    }
    const CardSet& stock = shown.state.stock;
    for (int k = 0; k < stock.GetSize(); ++k) {
        const bool top = k == stock.GetSize() - 1;
        // The top card lies apart at x = 151 while the others follow at steps of 14. A stock of
        // five has its cards at 11, 25, 39, 53 and 151.
        const Point at{top ? 151 : 11 + 14 * k, 412};
        const Card& c = stock.GetAt(k);
        // A raised stock card moves up only, whereas a raised pile card also moves left. Each
        // stock card gets one probe, at the place where it is shown.
        out.push_back({"stock " + std::to_string(k), c.selected ? Point{at.x, at.y - 3} : at, 0, c.rank});
    }
    // Cell 0 is the one further right.
    const Point cells[2] = {{215, 27}, {152, 27}};
    for (int k = 0; k < 2; ++k) {
        const Card& c = shown.state.cells[k];
        const std::string where = "cell " + std::to_string(k);
        out.push_back({where, cells[k], 0, c.selected ? 0 : c.rank});
        out.push_back({where + " raised", {cells[k].x, cells[k].y - 3}, 0, c.selected ? c.rank : 0});
    }
    return out;
}

TEST(Discrimination, EveryRankAtEveryProbePositionReadsAsItself) {
    FakeDesktop desktop;
    const Engine engine(desktop);
    ASSERT_TRUE(engine.Reader().TemplatesLoaded());
    int sheets = 0;
    for (const Fixture& f : FixturesWhere([](const Fixture& f) { return f.IsRankSheet(); })) {
        SCOPED_TRACE(f.file);
        const PixelImage picture = LoadPicture(f.Path());
        // Mismatches are collected, so that one run names every wrong probe of a sheet.
        std::vector<std::string> wrong;
        for (const Probe& p : ProbesOf(ParseOrFail(f.position))) {
            // A new card for each probe, so that a rank read at one place cannot carry over to the
            // next.
            Card card;
            engine.Reader().ReadCardAt(p.at.x, p.at.y, picture, card, p.family);
            if (card.rank != p.rank)
                wrong.push_back(p.where + ": read " +
                                (card.rank ? std::string(1, RankLetter(card.rank)) : "none"));
        }
        EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
        ++sheets;
    }
    // Thirteen ranks, each with a plain and a raised sheet.
    EXPECT_EQ(sheets, 26);
}

// The test above reads single places at known coordinates; here the same sheets go through
// locating and the whole scan.
TEST(Discrimination, TheScanReadsEveryRankSheetWhole) {
    for (int i = 0; i < 13; ++i)
        for (const char* kind : {"plain", "raised"}) {
            const Fixture& f = FixtureNamed(std::string("ranks/") + kRanks[i] + "-" + kind + ".png");
            SCOPED_TRACE(f.file);
            GameOnDesktop game(f);
            ASSERT_TRUE(game.Locate());
            ASSERT_TRUE(game.Scan());
            const auto differences =
                Differences(CurrentPosition(game.engine), AsTheScanSeesIt(ParseOrFail(f.position)));
            EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
        }
}

// A table with only a free-cell card counts as a board, and its meter is read.
TEST(Recognition, OneCardInACellIsABoard) {
    const Fixture& sheet = FixtureNamed("ranks/7-raised.png");
    PixelImage picture = LoadPicture(sheet.Path());
    const PixelImage empty = LoadPicture(FixtureNamed("window/no-card.png").Path());
    const Fixture& noCard = FixtureNamed("window/no-card.png");
    // The empty table with only cell 1's card (and its lit lamp) from the sheet.
    PixelImage composed =
        empty.Crop({noCard.area.x, noCard.area.y, noCard.area.x + 500, noCard.area.y + 490});
    // Copies columns 140 to 199 of rows 15 to 104, which hold cell 1's place at 152, 27 but not
    // cell 0's at 215, 27. The same coordinates serve both pictures only because the empty table
    // was first cropped to its game area.
    for (int y = 15; y < 105; ++y)
        for (int x = 140; x < 200; ++x)
            composed.SetPixel(x, y, picture.GetPixel(x, y));
    for (int y = 478; y < 490; ++y)
        for (int x = 400; x < 500; ++x)
            composed.SetPixel(x, y, picture.GetPixel(x, y));
    GameOnDesktop game(composed);
    ASSERT_TRUE(game.Locate());
    ASSERT_TRUE(game.Scan());
    EXPECT_TRUE(game.engine.BoardFound());
    // Reads as eight empty piles, nothing in cell 0, a raised 7 in cell 1, an empty stock and
    // meter 3.
    EXPECT_EQ(FormatPosition(CurrentPosition(game.engine)), "-/-/-/-/-/-/-/- .7* - 3");
}

} // namespace
