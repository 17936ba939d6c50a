// What each menu command does, decided without Qt. The menus as the window shows them are in
// window_menus_test.cpp.
#include "ui/main_menus.h"
#include "ui/rooms_menu.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Strings that a kind does not use are expected empty, so a page command that also filled in an
// address would fail.
struct CommandCase {
    int id;
    MenuCommand::Kind kind;
    const char* page;
    const char* fragment;
    const char* address;
};

TEST(MenuCommands, WhatEachCommandDoes) {
    std::vector<RoomItem> rooms{{kFirstRoomId, "Lobby", "https://rooms.example/lobby"},
                                {kFirstRoomId + 1, "Bare", ""}};
    for (int i = 2; i <= kLastRoomId - kFirstRoomId + 1; ++i)
        rooms.push_back({kFirstRoomId + i, "Room", "https://rooms.example/" + std::to_string(i)});
    using Kind = MenuCommand::Kind;
    const CommandCase cases[] = {
        {command::kOptions, Kind::Options, "", "", ""},
        {command::kStatistics, Kind::Statistics, "", "", ""},
        {command::kAbout, Kind::About, "", "", ""},
        {command::kBugReport, Kind::BugReport, "", "", ""},
        {command::kKeyList, Kind::KeyList, "", "", ""},
        {command::kForgetSharePermission, Kind::ForgetSharePermission, "", "", ""},
        {command::kWebsite, Kind::OwnPage, "practice/index.html", "", ""},
        {command::kInstructions, Kind::OwnPage, "guide.html", "", ""},
        {command::kRequestFeature, Kind::OwnPage, "guide.html", "feedback", ""},
        {kFirstRoomId, Kind::Room, "", "", "https://rooms.example/lobby"},
        {kFirstRoomId + 1, Kind::Room, "", "", ""}, // opened (and refused) like any other
        {kLastRoomId, Kind::Room, "", "", "https://rooms.example/2000"},
        {kLastRoomId + 1, Kind::None, "", "", ""}, // the 2002nd entry is listed but does nothing
        {kFirstRoomId - 1, Kind::None, "", "", ""},
    };
    ASSERT_GT(rooms.size(), static_cast<std::size_t>(kLastRoomId + 1 - kFirstRoomId));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const MenuCommand command = DecideCommand(c.id, rooms);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.page, c.page);
        EXPECT_EQ(command.fragment, c.fragment);
        EXPECT_EQ(command.address, c.address);
    }
}

// The entry that forgets the screen-sharing permission is in the Options menu, and only where the
// desktop keeps one.
TEST(MenuCommands, ForgettingTheShareIsOfferedOnlyWhereItIsKept) {
    const auto has = [](const std::vector<MenuPopup>& menus) {
        int found = 0;
        for (const MenuPopup& popup : menus)
            for (const MenuEntry& entry : popup.entries)
                if (entry.id == command::kForgetSharePermission)
                    found += popup.title == "&Options" ? 1 : 100;
        return found;
    };
    EXPECT_EQ(has(MenuBarLayout({})), 0);
    EXPECT_EQ(has(MenuBarLayout({}, true)), 1);
}

} // namespace
