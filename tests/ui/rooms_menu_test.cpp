// The Rooms menu read from the settings file, without Qt. What its commands open is in
// main_menus_test.cpp.
#include "settings/config.h"
#include "support/temp_folder.h"
#include "ui/rooms_menu.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Items are kept as plain strings so that a whole menu compares in one step and a mismatch prints
// readably.
struct RoomsCase {
    const char* name;
    std::string file;
    std::vector<std::vector<std::string>> items; // id, caption, address
};

// Ids follow the order in the file, counting up from 50000. A caption ends at the first '=', so
// "A=b=c" gives caption A and address "b=c". A lone '=' stops the reading, which is why B=2 after
// it is not listed.
const RoomsCase kRoomsCases[] = {
    {"three rooms in file order",
     "[ZorvikRooms]\nLobby=https://a.example/l\nHall=https://a.example/h\nAttic=https://a.example/t\n",
     {{"50000", "Lobby", "https://a.example/l"},
      {"50001", "Hall", "https://a.example/h"},
      {"50002", "Attic", "https://a.example/t"}}},
    {"an entry without '=' has no address",
     "[ZorvikRooms]\nJust a caption\n",
     {{"50000", "Just a caption", ""}}},
    {"split at the first '='", "[ZorvikRooms]\nA=b=c\n", {{"50000", "A", "b=c"}}},
    {"a line of only '=' ends the list", "[ZorvikRooms]\nA=1\n=\nB=2\n", {{"50000", "A", "1"}}},
    {"comments and other sections do not count",
     "[OPTIONS]\nX=1\n[ZorvikRooms]\n; a comment\nA=1\n[WINDOW]\nB=2\n",
     {{"50000", "A", "1"}}},
    {"no section", "[OPTIONS]\nA=1\n", {}},
    {"no file", "", {}},
};

TEST(RoomsMenu, ItemsFromTheSettingsFile) {
    for (const auto& c : kRoomsCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Empty text means the file is not created at all, so that case covers a missing file, not
        // an empty one.
        if (!c.file.empty())
            WriteFile(folder.File("Twinfold.ini"), c.file);
        std::vector<std::vector<std::string>> items;
        for (const RoomItem& item : BuildRoomItems(Config(folder.File("Twinfold.ini"))))
            items.push_back({std::to_string(item.id), item.caption, item.address});
        EXPECT_EQ(items, c.items);
    }
}

TEST(RoomsMenu, CommandsPastTheLastIdAreNotAnswered) {
    TempFolder folder;
    std::string file = "[ZorvikRooms]\n";
    // 2003 rooms would run from 50000 to 52002, two past the last answered id, 52000.
    for (int i = 0; i < 2003; ++i)
        file += "Room " + std::to_string(i) + "=https://rooms.example/" + std::to_string(i) + "\n";
    WriteFile(folder.File("Twinfold.ini"), file);
    const auto items = BuildRoomItems(Config(folder.File("Twinfold.ini")));
    ASSERT_EQ(items.size(), 2003u);
    EXPECT_EQ(items.back().id, kInertRoomId); // listed, and no command has its id
    EXPECT_EQ(RoomAddress(items, 50000), "https://rooms.example/0");
    EXPECT_EQ(RoomAddress(items, 52000), "https://rooms.example/2000");
    // Room 2001 is in the list, but its would-be id 52001 is beyond the range and yields no
    // address, just as 49999 does below it.
    EXPECT_EQ(RoomAddress(items, 52001), std::nullopt);
    EXPECT_EQ(RoomAddress(items, 49999), std::nullopt);
    EXPECT_EQ(RoomAddress({}, 50000), std::nullopt);
}

} // namespace
