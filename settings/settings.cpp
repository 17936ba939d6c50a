#include "settings/settings.h"

#include "settings/settings_keys.h"

#include <algorithm>

namespace {

const std::string kOptions(kOptionsSection);

// The readers below take the file as one reading (ConfigSnapshot) or as a fresh one per key (Config).
template <class File>
int ReadNumberFrom(const File& file, const SettingKey& row) {
    const int byDefault = SettingNumber(row.defaultValue);
    const int value = file.GetInt(std::string(row.section), std::string(row.key), byDefault);
    // Must come before the clamp, which would turn 0 into the minimum: PlaySpeedMin=0 gives 1500
    // here, while PlaySpeedMin=100 goes on to the clamp and gives 200. PlaySpeed lacks this flag,
    // so its 0 becomes 200.
    if (row.range.notPositiveIsDefault && value <= 0)
        return byDefault;
    return std::clamp(value, row.range.min, row.range.max);
}

template <class File>
std::string ReadTextFrom(const File& file, const SettingKey& row) {
    return file.GetString(std::string(row.section), std::string(row.key), std::string(row.defaultValue));
}

} // namespace

int ReadNumber(const Config& config, const SettingKey& row) {
    return ReadNumberFrom(config, row);
}

std::string ReadText(const Config& config, const SettingKey& row) {
    return ReadTextFrom(config, row);
}

bool ReadFlag(const Config& config, const SettingKey& row) {
    // Flag rows have kNoRange, so the clamp changes nothing and even -1 counts as set.
    return ReadNumberFrom(config, row) != 0;
}

void SetToDefault(Settings& settings, const SettingKey& row) {
    // A SettingField points to a number, a text or nothing. With both pointers null the row lies
    // outside the record and is skipped, which lets callers loop over the whole table.
    if (row.field.number != nullptr)
        settings.*row.field.number = SettingNumber(row.defaultValue);
    if (row.field.text != nullptr)
        settings.*row.field.text = std::string(row.defaultValue);
}

void CopySetting(const Settings& from, Settings& to, const SettingKey& row) {
    if (row.field.number != nullptr)
        to.*row.field.number = from.*row.field.number;
    if (row.field.text != nullptr)
        to.*row.field.text = from.*row.field.text;
}

Settings::Settings() {
    for (const SettingKey& row : kSettingKeys)
        SetToDefault(*this, row);
}

void Settings::Load() {
    Load(Config());
}

void Settings::Save() const {
    Config config;
    Save(config);
}

void Settings::Load(const Config& config) {
    // One snapshot serves all keys, so the record cannot mix values from before and after a change
    // to the file.
    const ConfigSnapshot file = config.Read();
    for (const SettingKey& row : kSettingKeys) {
        if (row.field.number != nullptr)
            this->*row.field.number = ReadNumberFrom(file, row);
        if (row.field.text != nullptr)
            this->*row.field.text = ReadTextFrom(file, row);
    }
}

void Settings::Save(Config& config) const {
    std::vector<std::pair<std::string, std::string>> values;
    for (const SettingKey& row : kSettingKeys) {
        if (row.field.number != nullptr)
            values.emplace_back(row.key, std::to_string(this->*row.field.number));
        if (row.field.text != nullptr)
            values.emplace_back(row.key, this->*row.field.text);
    }
    // One section suits every collected key because TableHolds refuses to build a record row
    // outside OPTIONS.
    config.WriteStrings(kOptions, values);
}

void Settings::SaveChanged(Config& config) const {
    // The comparison is with values as Load gives them, defaults and clamping included: if the
    // file says PlaySpeed=50, it loads as 200, and a record holding 200 leaves that line alone.
    Settings inFile;
    inFile.Load(config);
    // One write per key, as a hand-made change would be, so that each changed line alone is rewritten.
    for (const SettingKey& row : kSettingKeys) {
        if (row.field.number != nullptr && this->*row.field.number != inFile.*row.field.number)
            config.WriteInt(kOptions, std::string(row.key), this->*row.field.number);
        if (row.field.text != nullptr && this->*row.field.text != inFile.*row.field.text)
            config.WriteString(kOptions, std::string(row.key), this->*row.field.text);
    }
}

int ReadPlaySpeedMin(const Config& config) {
    return ReadNumber(config, SettingKeyNamed(kOptionsSection, "PlaySpeedMin"));
}

std::string ReadStopKey(const Config& config) {
    return ReadText(config, SettingKeyNamed(kOptionsSection, "StopKey"));
}

bool ReadStallRescue(const Config& config) {
    return ReadFlag(config, SettingKeyNamed(kOptionsSection, "StallRescue"));
}

MouseMoveStop ReadStopOnMouseMove(const Config& config) {
    const std::string value = ReadText(config, SettingKeyNamed(kOptionsSection, "StopOnMouseMove"));
    return value == "1"   ? MouseMoveStop::Always
           : value == "0" ? MouseMoveStop::Never
                          : MouseMoveStop::Automatic;
}

bool ReadHistory(const Config& config) {
    return ReadFlag(config, SettingKeyNamed(kOptionsSection, "History"));
}

bool ReadExpanded(const Config& config) {
    return ReadFlag(config, SettingKeyNamed(kWindowSection, "EXPANDED"));
}

void WriteExpanded(Config& config, bool expanded) {
    // A constexpr reference can bind here because the row lives in the static table kSettingKeys.
    constexpr const SettingKey& row = SettingKeyNamed(kWindowSection, "EXPANDED");
    config.WriteInt(std::string(row.section), std::string(row.key), expanded ? 1 : 0);
}
