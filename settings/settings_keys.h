#pragma once

#include "settings/settings.h"

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

// Every key of the settings file that the program reads, one row each: loading and saving the
// Settings record, the readers of the keys outside it, the options dialog's defaults and the README's
// table of settings all come from kSettingKeys, so a new setting is one row here (plus its control
// in the options dialog when it has one).

inline constexpr std::string_view kOptionsSection = "OPTIONS";
inline constexpr std::string_view kWindowSection = "WINDOW";

enum class SettingKind {
    Number, // an integer, held to the row's range
    Flag,   // an integer that counts as set when non-zero; the record keeps the number as written
    Text,
};

// The range a number is held to when read.
struct SettingRange {
    int min = INT_MIN;
    int max = INT_MAX;
    // 0 or less (also a text that is no number) reads as the default rather than as `min`.
    bool notPositiveIsDefault = false;
};

inline constexpr SettingRange kNoRange{}; // any number, and the range of flags and texts
inline constexpr SettingRange kPlaySpeedRange{kMinPlaySpeedMs, kMaxPlaySpeedMs};
inline constexpr SettingRange kPlaySpeedStepRange{kMinPlaySpeedMs, kMaxPlaySpeedMs, true};

enum class Written {
    No,  // read only: the user writes it by hand
    Yes, // the program writes it (the record's keys when the options are saved)
};

// The field of the Settings record that holds a key; none for the keys outside the record.
struct SettingField {
    constexpr SettingField() = default;
    constexpr SettingField(int Settings::*field) : number(field) {}
    constexpr SettingField(std::string Settings::*field) : text(field) {}
    constexpr bool InRecord() const { return number != nullptr || text != nullptr; }

    int Settings::*number = nullptr;
    std::string Settings::*text = nullptr;
};

inline constexpr SettingField kNotInRecord{};

// What the options dialog does with a key of the record.
enum class InDialog {
    No,             // the dialog leaves it as it is
    ResetByDefault, // carried through the dialog (a control, or none), put back by its Default button
    KeptByDefault,  // carried through the dialog; its Default button leaves it alone
};

struct SettingKey {
    std::string_view section;
    std::string_view key; // as written in the file; names compare without regard to case
    SettingKind kind;
    std::string_view defaultValue; // as written in the file
    SettingRange range;            // for numbers
    Written written;
    SettingField field;
    InDialog dialog;
    std::string_view meaning; // one line for the README's table
};

// The record's keys first, in the order in which Save writes them (also the order of the keys in a
// newly made file), then the keys that only their own readers below use.
inline constexpr SettingKey kSettingKeys[] = {
    // section, key, kind, default, range, written, field, dialog, meaning
    {kOptionsSection, "nBrainLevel", SettingKind::Number, "2", kNoRange, Written::Yes, &Settings::brainLevel,
     InDialog::KeptByDefault, "the player: 2 strong, any other value normal (level 1)"},
    {kOptionsSection, "bTreasureChests", SettingKind::Flag, "0", kNoRange, Written::Yes,
     &Settings::treasureChests, InDialog::ResetByDefault, "kept and carried through the options dialog"},
    {kOptionsSection, "bUsePowerups", SettingKind::Flag, "1", kNoRange, Written::Yes, &Settings::usePowerups,
     InDialog::No, "kept and written back only"},
    {kOptionsSection, "UseFreeCell", SettingKind::Flag, "1", kNoRange, Written::Yes, &Settings::useFreeCell,
     InDialog::ResetByDefault, "the search may park cards in the free cells"},
    {kOptionsSection, "bSaveGoldCards", SettingKind::Flag, "0", kNoRange, Written::Yes,
     &Settings::saveGoldCards, InDialog::ResetByDefault, "kept and carried through the options dialog"},
    {kOptionsSection, "AlwaysOnTop", SettingKind::Flag, "1", kNoRange, Written::Yes, &Settings::alwaysOnTop,
     InDialog::ResetByDefault, "the window stays above other windows"},
    {kOptionsSection, "AlwaysHint", SettingKind::Flag, "1", kNoRange, Written::Yes, &Settings::alwaysHint,
     InDialog::ResetByDefault, "hints are shown in the board view"},
    {kOptionsSection, "MinimizeToTray", SettingKind::Flag, "0", kNoRange, Written::Yes,
     &Settings::minimizeToTray, InDialog::ResetByDefault, "minimising hides the window behind a tray icon"},
    {kOptionsSection, "AlwaysPlayAgain", SettingKind::Flag, "1", kNoRange, Written::Yes,
     &Settings::alwaysPlayAgain, InDialog::ResetByDefault, "autoplay starts the next game when one ends"},
    {kOptionsSection, "PlayTime", SettingKind::Number, "0", kNoRange, Written::Yes, &Settings::playTime,
     InDialog::ResetByDefault,
     "hours of autoplay: 0 never stop, 1..6 for 1, 2, 4, 8, 16 or 24 hours; any other value never stops"},
    {kOptionsSection, "PlaySoundStartup2", SettingKind::Flag, "0", kNoRange, Written::Yes,
     &Settings::playSoundStartup2, InDialog::ResetByDefault, "play `SoundFile` when the program starts"},
    {kOptionsSection, "SoundFile", SettingKind::Text, "Velmora.wav", kNoRange, Written::Yes,
     &Settings::soundFile, InDialog::ResetByDefault,
     "the start-up sound, relative to the program's folder unless it starts with `/`"},
    {kOptionsSection, "PlaySpeed", SettingKind::Number, "3000", kPlaySpeedRange, Written::Yes,
     &Settings::playSpeed, InDialog::ResetByDefault, "milliseconds per autoplay cycle"},
    {kOptionsSection, "NotifyOnStop", SettingKind::Flag, "1", kNoRange, Written::Yes, &Settings::notifyOnStop,
     InDialog::ResetByDefault,
     "a desktop notification (or the tray icon's message) says why when autoplay stops by itself"},

    {kOptionsSection, "PlaySpeedMin", SettingKind::Number, "1500", kPlaySpeedStepRange, Written::No,
     kNotInRecord, InDialog::No, "milliseconds per step of the options dialog's speed slider"},
    {kOptionsSection, "StopKey", SettingKind::Text, "Ctrl+Alt+S", kNoRange, Written::No, kNotInRecord,
     InDialog::No, "the key chord that stops autoplay from anywhere on the desktop; empty for none"},
    {kOptionsSection, "StallRescue", SettingKind::Flag, "1", kNoRange, Written::No, kNotInRecord,
     InDialog::No,
     "level 1's \"No moves left\" on a table that still takes a move hands the game to the strong solver"},
    {kOptionsSection, "StopOnMouseMove", SettingKind::Text, "auto", kNoRange, Written::No, kNotInRecord,
     InDialog::No,
     "a move of the mouse between autoplay's clicks stops it: `1` always, `0` never, `auto` only where no "
     "stop key and no held button can stop it (a Wayland desktop through its portals)"},
    {kOptionsSection, "History", SettingKind::Flag, "1", kNoRange, Written::No, kNotInRecord, InDialog::No,
     "every game of autoplay is recorded in the history"},
    {kWindowSection, "EXPANDED", SettingKind::Flag, "1", kNoRange, Written::Yes, kNotInRecord, InDialog::No,
     "the window shows the board (0: collapsed); written on every collapse or expand"},
};

// A number as written in the file, for the defaults of the table.
constexpr int SettingNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    int value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return negative ? -value : value;
}

namespace settings_keys_detail {

constexpr bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

constexpr bool IsNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    if (text.empty() || text.size() > 9)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Stops the build at the broken rule, which the compiler's message then quotes.
constexpr void Require(bool holds, const char* rule) {
    if (!holds)
        throw rule;
}

// What the code that reads the table takes for granted.
constexpr bool TableHolds() {
    for (const SettingKey& row : kSettingKeys) {
        const bool inRecord = row.field.InRecord();
        Require(!inRecord || (row.kind == SettingKind::Text) == (row.field.text != nullptr),
                "a text key is held in a text field, a number or flag in a number field");
        Require(row.kind == SettingKind::Text ||
                    (IsNumber(row.defaultValue) && SettingNumber(row.defaultValue) >= row.range.min &&
                     SettingNumber(row.defaultValue) <= row.range.max),
                "a number's default is a number in its range");
        Require(!inRecord || (row.section == kOptionsSection && row.written == Written::Yes),
                "Save writes the whole record into section OPTIONS");
        Require(inRecord || row.dialog == InDialog::No, "the options dialog edits only the record");
        for (const SettingKey& other : kSettingKeys)
            Require(&other == &row || !SameName(other.section, row.section) || !SameName(other.key, row.key),
                    "no key has two rows (names ignore case)");
    }
    return true;
}

} // namespace settings_keys_detail

static_assert(settings_keys_detail::TableHolds());

// The row of a key, found while compiling: a name that is not in the table does not build.
consteval const SettingKey& SettingKeyNamed(std::string_view section, std::string_view key) {
    for (const SettingKey& row : kSettingKeys)
        if (row.section == section && row.key == key)
            return row;
    throw "no such settings key";
}

// The value of `row`'s key: its default when the key is missing, a number held to its range.
int ReadNumber(const Config& config, const SettingKey& row);
std::string ReadText(const Config& config, const SettingKey& row);
bool ReadFlag(const Config& config, const SettingKey& row);

// The field of the record that `row` names, set to its default or copied from `from`.
void SetToDefault(Settings& settings, const SettingKey& row);
void CopySetting(const Settings& from, Settings& to, const SettingKey& row);

// The README's table of the keys, in Markdown: one line per row of kSettingKeys under a header.
std::string SettingKeysMarkdown();
