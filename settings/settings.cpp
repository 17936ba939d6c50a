#include "settings/settings.h"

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
    nBrainLevel = config.GetInt(kOptions, "nBrainLevel", defaults.nBrainLevel);
    bUsePowerups = config.GetInt(kOptions, "bUsePowerups", defaults.bUsePowerups);
    UseFreeCell = config.GetInt(kOptions, "UseFreeCell", defaults.UseFreeCell);
    bSaveGoldCards = config.GetInt(kOptions, "bSaveGoldCards", defaults.bSaveGoldCards);
    bTreasureChests = config.GetInt(kOptions, "bTreasureChests", defaults.bTreasureChests);
    AlwaysOnTop = config.GetInt(kOptions, "AlwaysOnTop", defaults.AlwaysOnTop);
    AlwaysHint = config.GetInt(kOptions, "AlwaysHint", defaults.AlwaysHint);
    MinimizeToTray = config.GetInt(kOptions, "MinimizeToTray", defaults.MinimizeToTray);
    AlwaysPlayAgain = config.GetInt(kOptions, "AlwaysPlayAgain", defaults.AlwaysPlayAgain);
    PlayTime = config.GetInt(kOptions, "PlayTime", defaults.PlayTime);
    PlaySoundStartup2 = config.GetInt(kOptions, "PlaySoundStartup2", defaults.PlaySoundStartup2);
    SoundFile = config.GetString(kOptions, "SoundFile", defaults.SoundFile);
    PlaySpeed = config.GetInt(kOptions, "PlaySpeed", defaults.PlaySpeed);
}

void Settings::Save(CConfig& config) const {
    config.WriteInt(kOptions, "nBrainLevel", nBrainLevel);
    config.WriteInt(kOptions, "bTreasureChests", bTreasureChests);
    config.WriteInt(kOptions, "bUsePowerups", bUsePowerups);
    config.WriteInt(kOptions, "UseFreeCell", UseFreeCell);
    config.WriteInt(kOptions, "bSaveGoldCards", bSaveGoldCards);
    config.WriteInt(kOptions, "AlwaysOnTop", AlwaysOnTop);
    config.WriteInt(kOptions, "AlwaysHint", AlwaysHint);
    config.WriteInt(kOptions, "MinimizeToTray", MinimizeToTray);
    config.WriteInt(kOptions, "AlwaysPlayAgain", AlwaysPlayAgain);
    config.WriteInt(kOptions, "PlayTime", PlayTime);
    config.WriteInt(kOptions, "PlaySoundStartup2", PlaySoundStartup2);
    config.WriteString(kOptions, "SoundFile", SoundFile);
    config.WriteInt(kOptions, "PlaySpeed", PlaySpeed);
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
    return config.GetInt(kOptions, "PlaySpeedMin", 1500);
}

std::string ReadStopKey(const CConfig& config) {
    return config.GetString(kOptions, "StopKey", "Ctrl+Alt+S");
}

bool ReadExpanded(const CConfig& config) {
    return config.GetInt(kWindow, "EXPANDED", 1) != 0;
}

void WriteExpanded(CConfig& config, bool expanded) {
    config.WriteInt(kWindow, "EXPANDED", expanded ? 1 : 0);
}
