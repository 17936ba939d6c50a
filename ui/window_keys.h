#pragma once

#include <string>
#include <vector>

// The window's own keys: one for each of the four buttons, which does what a click on the button does
// while the window has the focus. They are the keyboard's way to the buttons, which take no Tab focus;
// nothing is taken from the rest of the desktop for them (only the stop key is, during autoplay).
struct ButtonKey {
    const char* key;  // as Qt's portable key text reads it, and as the tooltips and the list say it
    const char* what; // what it does, for the list of keys
};

namespace window_keys {
inline constexpr ButtonKey kShowHint{"Ctrl+H", "Show Hint: mark the next move on the board"};
inline constexpr ButtonKey kPlayHint{"Ctrl+P", "Play Hint: play the next move with the mouse"};
inline constexpr ButtonKey kStartStop{"Ctrl+S", "Start or Stop: autoplay on or off"};
inline constexpr ButtonKey kCollapse{"Ctrl+B", "Collapse or Expand: hide or show the board"};
inline constexpr ButtonKey kButtons[] = {kShowHint, kPlayHint, kStartStop, kCollapse};
inline constexpr const char* kClose = "Esc";
} // namespace window_keys

// The line a button's tooltip ends with: "Shortcut: Ctrl+H".
std::string ShortcutLine(const ButtonKey& key);

// What Help's "Keyboard shortcuts" lists, one key a line: the four buttons', then the stop key in
// force (`stopKey`, its chord's text; none when empty), which works from anywhere on the desktop
// during autoplay when `fromAnywhere` and only in this window otherwise, then the key that closes the
// window.
std::vector<std::string> KeyListLines(const std::string& stopKey, bool fromAnywhere);
