#pragma once

#include "settings/config.h"

#include <string>

// The range PlaySpeed and PlaySpeedMin are held to when read: a faster cycle clicks before the game has
// answered, and a slower one (or a number near the integer limit, whose arithmetic would overflow) is
// no autoplay at all.
inline constexpr int kMinPlaySpeedMs = 200;
inline constexpr int kMaxPlaySpeedMs = 10 * 60 * 1000;

// The options of section OPTIONS of the settings file that travel as one record. A new record holds
// the defaults, which are also what a missing key reads as; the keys, defaults, ranges and meanings
// are the rows of kSettingKeys (settings/settings_keys.h). Only PlaySpeed is checked here, held to
// kMinPlaySpeedMs .. kMaxPlaySpeedMs; a PlayTime outside 0..6 means never stop, and flags count as set
// when non-zero.
struct Settings {
    Settings();

    int brainLevel{};
    int usePowerups{};
    int useFreeCell{};
    int treasureChests{};
    int saveGoldCards{};
    int alwaysOnTop{};
    int alwaysHint{};
    int minimizeToTray{};
    int alwaysPlayAgain{};
    int playTime{};
    int playSoundStartup2{};
    std::string soundFile;
    int playSpeed{};
    int notifyOnStop{};

    // From and to the settings file beside the program.
    void Load();
    void Save() const;

    void Load(const Config& config);
    // Every key, in the order of kSettingKeys, which is also the order of the keys that a new file
    // gets.
    void Save(Config& config) const;
    // Writes only the keys whose value in the file (or its default there) differs from this record, in
    // the order of Save, so that a file that already says the same is left exactly as it is and a
    // missing key is added only when its value is not the default.
    void SaveChanged(Config& config) const;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Milliseconds per step of the options dialog's speed slider, held to kMinPlaySpeedMs ..
// kMaxPlaySpeedMs; 0 or less (also a text that is no number) reads as the default 1500. Never written
// by the program.
int ReadPlaySpeedMin(const Config& config);

// The key chord that stops autoplay from anywhere on the desktop, as the user writes it (key StopKey
// of section OPTIONS, default "Ctrl+Alt+S"); an empty value turns it off. Never written by the program.
std::string ReadStopKey(const Config& config);

// Whether level 1's "No moves left" on a table that still takes a move hands the rest of the game to
// the strong solver (key StallRescue of section OPTIONS, default on). Never written by the program.
bool ReadStallRescue(const Config& config);

// When a move of the mouse between autoplay's clicks stops autoplay (key StopOnMouseMove of section
// OPTIONS): "1" always, "0" never, anything else (default "auto") only where nothing else stops it from
// outside the window. Never written by the program.
enum class MouseMoveStop { Automatic, Always, Never };
MouseMoveStop ReadStopOnMouseMove(const Config& config);

// Whether every game is recorded in the history database (key History of section OPTIONS, default on).
// Never written by the program.
bool ReadHistory(const Config& config);

// Whether the main window is expanded (shows the board) rather than collapsed.
bool ReadExpanded(const Config& config);
void WriteExpanded(Config& config, bool expanded);
