/*
 * Builds the shortcut texts from the table in window_keys, so a key added to kButtons is listed
 * too.
 */
#include "ui/window_keys.h"

std::string ShortcutLine(const ButtonKey& key) {
    return std::string("Shortcut: ") + key.key;
}

std::vector<std::string> KeyListLines(const std::string& stopKey, bool fromAnywhere) {
    std::vector<std::string> lines;
    for (const ButtonKey& b : window_keys::kButtons)
        lines.push_back(std::string(b.key) + "  " + b.what);
    // An empty stop key leaves five lines; otherwise it is the fifth of six.
    if (!stopKey.empty())
        lines.push_back(
            stopKey + "  stop autoplay" +
            (fromAnywhere ? " from anywhere on the desktop" : " while this window has the focus"));
    lines.push_back(std::string(window_keys::kClose) + "  close the window");
    return lines;
}
