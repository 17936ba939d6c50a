#pragma once

#include "ui/rooms_menu.h"

#include <string>
#include <vector>

// The main window's menu bar as plain data, and what each of its commands does. The window turns the
// data into Qt menus and acts on DecideCommand's answer; nothing here needs a widget.

// The commands' ids, as the menu bar's items carry them.
namespace command {
inline constexpr int kSeparator = 0;
inline constexpr int kOptions = 32771; // also the tray icon's "&Options..."
inline constexpr int kRequestFeature = 32772;
inline constexpr int kStatistics = 32773; // also the tray icon's "&Statistics..."
inline constexpr int kAbout = 57664;
inline constexpr int kWebsite = 32839;
inline constexpr int kInstructions = 32840;
inline constexpr int kKeyList = 32841;
inline constexpr int kBugReport = 32842;
inline constexpr int kForgetSharePermission = 32843;
} // namespace command

struct MenuEntry {
    int id = command::kSeparator; // a separator has no command
    std::string text;
};

struct MenuPopup {
    std::string title;
    std::vector<MenuEntry> entries;
};

// Options, Rooms (one entry per room of the settings file, in file order) and Help, in that order.
// Options offers to forget the screen-sharing permission where the desktop keeps one
// (`sharePermission`): beside the program's other options, where a user looks for what it keeps.
std::vector<MenuPopup> MenuBarLayout(const std::vector<RoomItem>& rooms, bool sharePermission = false);

// What choosing a command does.
struct MenuCommand {
    enum class Kind {
        None,       // an id the window does not answer (a room past the last answered id, say)
        Options,    // the options dialog
        Statistics, // the Statistics window
        About,      // the about box
        BugReport,  // the diagnostics folder
        KeyList,    // the list of the window's keys
        OwnPage,    // a page the program ships: `page` (relative to the pages' folder) at `fragment`
        Room,       // the room's address from the settings file
        ForgetSharePermission, // the desktop's kept permission to share the screen, dropped
    };
    Kind kind = Kind::None;
    std::string page;
    std::string fragment;
    std::string address;
};

MenuCommand DecideCommand(int id, const std::vector<RoomItem>& rooms);
