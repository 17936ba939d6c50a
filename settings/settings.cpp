#include "settings/settings.h"

#include <algorithm>

namespace {

const std::string kOptions = "OPTIONS";
const std::string kWindow = "WINDOW";

} // namespace

void Settings::Load() {
    Load(CConfig());
}

void Settings::Save() const {
    CConfig config;
    Save(config);
}

void Settings::Load(const CConfig& config) {
    const Settings defaults;
    const CConfigFile file = config.Read();
    nBrainLevel = file.GetInt(kOptions, "nBrainLevel", defaults.nBrainLevel);
    bUsePowerups = file.GetInt(kOptions, "bUsePowerups", defaults.bUsePowerups);
    UseFreeCell = file.GetInt(kOptions, "UseFreeCell", defaults.UseFreeCell);
    bSaveGoldCards = file.GetInt(kOptions, "bSaveGoldCards", defaults.bSaveGoldCards);
    bTreasureChests = file.GetInt(kOptions, "bTreasureChests", defaults.bTreasureChests);
    AlwaysOnTop = file.GetInt(kOptions, "AlwaysOnTop", defaults.AlwaysOnTop);
    AlwaysHint = file.GetInt(kOptions, "AlwaysHint", defaults.AlwaysHint);
    MinimizeToTray = file.GetInt(kOptions, "MinimizeToTray", defaults.MinimizeToTray);
    AlwaysPlayAgain = file.GetInt(kOptions, "AlwaysPlayAgain", defaults.AlwaysPlayAgain);
    PlayTime = file.GetInt(kOptions, "PlayTime", defaults.PlayTime);
    PlaySoundStartup2 = file.GetInt(kOptions, "PlaySoundStartup2", defaults.PlaySoundStartup2);
    SoundFile = file.GetString(kOptions, "SoundFile", defaults.SoundFile);
    PlaySpeed =
        std::clamp(file.GetInt(kOptions, "PlaySpeed", defaults.PlaySpeed), kMinPlaySpeedMs, kMaxPlaySpeedMs);
}

void Settings::Save(CConfig& config) const {
    // In this order, which is also the order of the keys in a newly made file.
    const auto number = [](int value) { return std::to_string(value); };
    config.WriteStrings(kOptions, {{"nBrainLevel", number(nBrainLevel)},
                                   {"bTreasureChests", number(bTreasureChests)},
                                   {"bUsePowerups", number(bUsePowerups)},
                                   {"UseFreeCell", number(UseFreeCell)},
                                   {"bSaveGoldCards", number(bSaveGoldCards)},
                                   {"AlwaysOnTop", number(AlwaysOnTop)},
                                   {"AlwaysHint", number(AlwaysHint)},
                                   {"MinimizeToTray", number(MinimizeToTray)},
                                   {"AlwaysPlayAgain", number(AlwaysPlayAgain)},
                                   {"PlayTime", number(PlayTime)},
                                   {"PlaySoundStartup2", number(PlaySoundStartup2)},
                                   {"SoundFile", SoundFile},
                                   {"PlaySpeed", number(PlaySpeed)}});
}

void Settings::SaveChanged(CConfig& config) const {
    Settings inFile;
    inFile.Load(config);
    auto write = [&](const char* key, int Settings::*field) {
        if (this->*field != inFile.*field)
            config.WriteInt(kOptions, key, this->*field);
    };
    write("nBrainLevel", &Settings::nBrainLevel);
    write("bTreasureChests", &Settings::bTreasureChests);
    write("bUsePowerups", &Settings::bUsePowerups);
    write("UseFreeCell", &Settings::UseFreeCell);
    write("bSaveGoldCards", &Settings::bSaveGoldCards);
    write("AlwaysOnTop", &Settings::AlwaysOnTop);
    write("AlwaysHint", &Settings::AlwaysHint);
    write("MinimizeToTray", &Settings::MinimizeToTray);
    write("AlwaysPlayAgain", &Settings::AlwaysPlayAgain);
    write("PlayTime", &Settings::PlayTime);
    write("PlaySoundStartup2", &Settings::PlaySoundStartup2);
    if (SoundFile != inFile.SoundFile)
        config.WriteString(kOptions, "SoundFile", SoundFile);
    write("PlaySpeed", &Settings::PlaySpeed);
}

int ReadPlaySpeedMin(const CConfig& config) {
    constexpr int kDefault = 1500;
    const int step = config.GetInt(kOptions, "PlaySpeedMin", kDefault);
    return step <= 0 ? kDefault : std::clamp(step, kMinPlaySpeedMs, kMaxPlaySpeedMs);
}

std::string ReadStopKey(const CConfig& config) {
    return config.GetString(kOptions, "StopKey", "Ctrl+Alt+S");
}

bool ReadStallRescue(const CConfig& config) {
    return config.GetInt(kOptions, "StallRescue", 1) != 0;
}

bool ReadHistory(const CConfig& config) {
    return config.GetInt(kOptions, "History", 1) != 0;
}

bool ReadExpanded(const CConfig& config) {
    return config.GetInt(kWindow, "EXPANDED", 1) != 0;
}

void WriteExpanded(CConfig& config, bool expanded) {
    config.WriteInt(kWindow, "EXPANDED", expanded ? 1 : 0);
}
