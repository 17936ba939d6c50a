/*
 * Builds the menu bar as plain data and turns a chosen id back into an action. MenuBarLayout puts
 * an id on each entry, the window stores it with the menu action, and a click hands it to
 * DecideCommand with the room list. Nothing is kept between the two calls, so both need the same
 * list for a room's id to find its address.
 */
#include "ui/main_menus.h"

#include "ui/bundled_files.h"

namespace {

constexpr bool OutsideTheRooms(int id) {
    return id != kInertRoomId && (id < kFirstRoomId || id > kLastRoomId);
}
// DecideCommand tries the fixed commands before the rooms, so a room sharing one of these ids
// would run that command instead of opening its address. A new command id needs its own term here.
static_assert(OutsideTheRooms(command::kOptions) && OutsideTheRooms(command::kRequestFeature) &&
                  OutsideTheRooms(command::kStatistics) && OutsideTheRooms(command::kAbout) &&
                  OutsideTheRooms(command::kWebsite) && OutsideTheRooms(command::kInstructions) &&
                  OutsideTheRooms(command::kKeyList) && OutsideTheRooms(command::kBugReport) &&
                  OutsideTheRooms(command::kForgetSharePermission),
              "a room would run a menu command");

// Each kind fills only the fields it uses; the rest stay empty.
MenuCommand Command(MenuCommand::Kind kind, std::string page = {}, std::string fragment = {},
                    std::string address = {}) {
    MenuCommand c;
    c.kind = kind;
    c.page = std::move(page);
    c.fragment = std::move(fragment);
    c.address = std::move(address);
    return c;
}

} // namespace

std::vector<MenuPopup> MenuBarLayout(const std::vector<RoomItem>& rooms, bool sharePermission) {
    MenuPopup roomsPopup{"&Rooms", {}};
    for (const RoomItem& room : rooms)
        roomsPopup.entries.push_back({room.id, room.caption});
    MenuPopup options{"&Options",
                      {{command::kOptions, "&Program options..."}, {command::kStatistics, "&Statistics..."}}};
    if (sharePermission)
        options.entries.push_back({command::kForgetSharePermission, "&Forget the screen-sharing permission"});
    // An entry left at its defaults carries kSeparator. Added after the optional permission entry,
    // it sets the feature request apart in both layouts.
    options.entries.push_back({});
    options.entries.push_back({command::kRequestFeature, "Request a feature"});
    return {
        options,
        roomsPopup,
        {"&Help",
         {{command::kAbout, "&About..."},
          {command::kWebsite, "&Website"},
          {command::kInstructions, "&Instructions"},
          {command::kKeyList, "&Keyboard shortcuts..."},
          {},
          {command::kBugReport, "&Submit a bug report"}}},
    };
}

MenuCommand DecideCommand(int id, const std::vector<RoomItem>& rooms) {
    using Kind = MenuCommand::Kind;
    switch (id) {
    case command::kOptions:
        return Command(Kind::Options);
    case command::kStatistics:
        return Command(Kind::Statistics);
    case command::kAbout:
        return Command(Kind::About);
    case command::kBugReport:
        return Command(Kind::BugReport);
    case command::kKeyList:
        return Command(Kind::KeyList);
    case command::kForgetSharePermission:
        return Command(Kind::ForgetSharePermission);
    // Our own pages stand in for the maker's: the practice table for the website, the guide built from
    // the README for the instructions, and its feedback section for wishes.
    case command::kWebsite:
        return Command(Kind::OwnPage, kPracticeTablePage);
    case command::kInstructions:
        return Command(Kind::OwnPage, kUserGuidePage);
    case command::kRequestFeature:
        return Command(Kind::OwnPage, kUserGuidePage, kFeedbackSection);
    default:
        break;
    }
    // Only ids without a case above get here. One without a room address ends as None, which the
    // window ignores.
    if (const auto address = RoomAddress(rooms, id))
        return Command(Kind::Room, {}, {}, *address);
    return Command(Kind::None);
}
