#include "ui/options_controller.h"

#include "settings/paths.h"

#include <algorithm>

namespace {

constexpr int kDefaultPlaySpeed = 3000;
constexpr const char* kDefaultSoundFile = "Velmora.wav";

} // namespace

std::string PlaySpeedTitle(int position) {
    return "Play Speed      " + std::to_string(position);
}

OptionsController::OptionsController(const Settings& settings, int playSpeedMin)
    : m_nPlayTime(settings.PlayTime), m_bAlwaysOnTop(settings.AlwaysOnTop),
      m_bAlwaysHint(settings.AlwaysHint), m_bAlwaysPlayAgain(settings.AlwaysPlayAgain),
      m_bPlaySound(settings.PlaySoundStartup2), m_bMinimizeToTray(settings.MinimizeToTray),
      m_strSoundFile(settings.SoundFile), m_nPlaySpeed(settings.PlaySpeed),
      m_bTreasureChests(settings.bTreasureChests), m_bUseFreeCell(settings.UseFreeCell),
      m_bSaveGoldCards(settings.bSaveGoldCards), m_nBrainLevel(settings.nBrainLevel),
      m_playSpeedMin(playSpeedMin > 0 ? playSpeedMin : kDefaultPlaySpeedMin) {
    m_sliderPosition = ClampSlider(m_nPlaySpeed / m_playSpeedMin);
}

int OptionsController::ClampSlider(int position) {
    return std::clamp(position, kSliderMin, kSliderMax);
}

OptionsController::View OptionsController::State() const {
    return {m_bAlwaysPlayAgain != 0, m_bPlaySound != 0, m_sliderPosition, PlaySpeedTitle(m_sliderPosition)};
}

void OptionsController::SetFlag(int& member, bool checked) {
    if ((member != 0) != checked)
        member = checked ? 1 : 0;
}

void OptionsController::OnSlider(int position) {
    m_sliderPosition = ClampSlider(position);
}

void OptionsController::OnDefault() {
    m_bSaveGoldCards = 0;
    m_bTreasureChests = 0;
    m_bAlwaysOnTop = 1;
    m_bAlwaysHint = 1;
    m_bMinimizeToTray = 0;
    m_bAlwaysPlayAgain = 1;
    m_nPlayTime = 0;
    m_bPlaySound = 0;
    m_strSoundFile = kDefaultSoundFile;
    m_nPlaySpeed = kDefaultPlaySpeed;
    m_bUseFreeCell = 1;
    m_sliderPosition = ClampSlider(kDefaultPlaySpeed / m_playSpeedMin);
}

void OptionsController::OnOk() {
    // In a wide type: a large step from the settings file must not overflow.
    const long long speed = static_cast<long long>(m_sliderPosition) * m_playSpeedMin;
    m_nPlaySpeed = static_cast<int>(std::clamp<long long>(speed, kMinPlaySpeedMs, kMaxPlaySpeedMs));
}

std::optional<std::string> OptionsController::SoundToTest(const std::string& programFolder) const {
    if (m_strSoundFile.empty())
        return std::nullopt;
    return ResolvePath(programFolder, m_strSoundFile);
}

Settings OptionsController::ApplyTo(Settings settings) const {
    settings.PlayTime = m_nPlayTime;
    settings.AlwaysOnTop = m_bAlwaysOnTop;
    settings.AlwaysHint = m_bAlwaysHint;
    settings.AlwaysPlayAgain = m_bAlwaysPlayAgain;
    settings.PlaySoundStartup2 = m_bPlaySound;
    settings.MinimizeToTray = m_bMinimizeToTray;
    settings.SoundFile = m_strSoundFile;
    settings.PlaySpeed = m_nPlaySpeed;
    settings.bTreasureChests = m_bTreasureChests;
    settings.UseFreeCell = m_bUseFreeCell;
    settings.bSaveGoldCards = m_bSaveGoldCards;
    settings.nBrainLevel = m_nBrainLevel;
    return settings;
}
