#pragma once

#include "platform/fake/fake_desktop.h"
#include "screen/game_locator.h"
#include "screen/zoom_reset.h"
#include "test_pictures.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

// A desktop with one browser window whose pixels the test draws; the anchor and play-button templates
// are the test's own pictures. The tests of the locator's parts share it: each drives its part through
// a GameLocator, as the engine does.
class GameLocatorTest : public ::testing::Test {
protected:
    using Kind = FakeDesktop::Event::Kind;

    static constexpr std::uint32_t kLabelGrey = 0x212121;
    static constexpr std::uint32_t kOrange = 0xFF9600; // 0x00RRGGBB of the game's orange rim

    void SetUp() override { UseTemplates(m_locator); }

    // Gives `locator` the test's pictures in place of the program's.
    void UseTemplates(GameLocator& locator) const {
        for (const auto& [id, tpl] : templates)
            locator.Search().OverrideTemplate(id, &tpl);
    }

    WindowId AddBrowser(Rect r, const char* title = "Twinfold Solitaire - Chromium") {
        return desktop.AddWindow(FakeDesktop::WindowSetup{.title = title, .rect = r});
    }
    // Draws template `id` with its centre at `centre` (window coordinates).
    void DrawTemplate(WindowId w, int id, Point centre) {
        const PixelImage& tpl = templates.at(id);
        desktop.Draw(w, tpl, {centre.x - tpl.Width() / 2, centre.y - tpl.Height() / 2});
    }
    // The play button around the edge centre P: the edge, `darkPixels` of label text, the orange rim.
    void DrawPlayButton(WindowId w, Point p, int darkPixels) {
        DrawTemplate(w, GameLocator::kPlayButtonEdge, p);
        for (int i = 0; i < darkPixels; ++i)
            desktop.FillRect(w, {p.x + 40 + i % 90, p.y - 6 + i / 90, p.x + 41 + i % 90, p.y - 5 + i / 90},
                             kLabelGrey);
        desktop.FillRect(w, {p.x + 20, p.y + 12, p.x + 31, p.y + 29}, kOrange);
    }
    static int LocateUntilFound(GameLocator& locator, int maxCycles = 6) {
        for (int cycle = 1; cycle <= maxCycles; ++cycle)
            if (locator.Locate())
                return cycle;
        return 0;
    }
    // One locating cycle of `locator` on `on` as the engine runs it, watching or during autoplay: the
    // locator types nothing itself, and the chord it finds due is typed for it.
    static std::optional<GameLocation> Cycle(GameLocator& locator, FakeDesktop& on,
                                             ZoomLeeway leeway = ZoomLeeway::Watching) {
        const std::size_t before = on.Events().size();
        auto located = locator.Locate(leeway);
        EXPECT_EQ(on.Events().size(), before) << "the locator pressed something";
        if (locator.ZoomChordDue()) {
            on.TypeChord(ZoomReset::kChord);
            locator.ZoomChordSent();
        }
        return located;
    }
    std::optional<GameLocation> Cycle(ZoomLeeway leeway = ZoomLeeway::Watching) {
        return Cycle(m_locator, desktop, leeway);
    }
    int LocateUntilFound(ZoomLeeway leeway = ZoomLeeway::Watching) {
        for (int cycle = 1; cycle <= 6; ++cycle)
            if (Cycle(leeway))
                return cycle;
        return 0;
    }
    std::vector<Kind> Keys() const {
        std::vector<Kind> keys;
        for (const auto& e : desktop.Events())
            if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp)
                keys.push_back(e.kind);
        return keys;
    }

    FakeDesktop desktop;
    GameLocator m_locator{desktop};
    const std::map<int, PixelImage> templates{
        {GameLocator::kAnchorFirst, Pattern(15, 15, 165)},
        {GameLocator::kAnchorSecond, Pattern(15, 15, 188)},
        {GameLocator::kAnchorThird, Pattern(11, 11, 187)},
        {GameLocator::kPlayButtonEdge, Pattern(7, 23, 166)},
        {GameLocator::kPlayButtonEdgeSecond, Pattern(8, 23, 167)},
    };
};
