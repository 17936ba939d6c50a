/*
 * Edits a copy of the settings beside a separate slider position. The two meet only in OnOk, which
 * multiplies the position by the step and stores the speed, so ApplyTo must come after it to carry
 * a moved slider. The dialog field of each kSettingKeys row decides what Default resets and what
 * ApplyTo copies.
 */
#include "ui/options_controller.h"

#include "settings/paths.h"
#include "settings/settings_keys.h"

#include <algorithm>

std::string PlaySpeedTitle(int position) {
    return "Play Speed      " + std::to_string(position);
}

OptionsController::OptionsController(const Settings& settings, int playSpeedMin)
    : m_values(settings),
      m_playSpeedMin(playSpeedMin > 0
                         ? playSpeedMin
                         : SettingNumber(SettingKeyNamed(kOptionsSection, "PlaySpeedMin").defaultValue)) {
    // The division drops the remainder: with a step of 100, a speed of 370 gives position 3, and
    // 50 gives 0, which the clamp lifts to 1.
    m_sliderPosition = ClampSlider(m_values.playSpeed / m_playSpeedMin);
}

int OptionsController::ClampSlider(int position) {
    return std::clamp(position, kSliderMin, kSliderMax);
}

OptionsController::View OptionsController::State() const {
    return {m_values.alwaysPlayAgain != 0, m_values.playSoundStartup2 != 0, m_sliderPosition,
            PlaySpeedTitle(m_sliderPosition)};
}

void OptionsController::SetFlag(int& flag, bool checked) {
    if ((flag != 0) != checked)
        flag = checked ? 1 : 0;
}

void OptionsController::OnSlider(int position) {
    m_sliderPosition = ClampSlider(position);
}

void OptionsController::OnDefault() {
    for (const SettingKey& row : kSettingKeys)
        if (row.dialog == InDialog::ResetByDefault)
            SetToDefault(m_values, row);
    // Derived again from the values just reset, or OnOk would write the old position's speed over
    // them.
    m_sliderPosition = ClampSlider(m_values.playSpeed / m_playSpeedMin);
}

void OptionsController::OnOk() {
    // In a wide type: a large step from the settings file must not overflow.
    const long long speed = static_cast<long long>(m_sliderPosition) * m_playSpeedMin;
    // Clamping before the cast keeps a product beyond int's range from being cut down to a wrong
    // number.
    m_values.playSpeed = static_cast<int>(std::clamp<long long>(speed, kMinPlaySpeedMs, kMaxPlaySpeedMs));
}

std::optional<std::string> OptionsController::SoundToTest(const std::string& programFolder) const {
    if (m_values.soundFile.empty())
        return std::nullopt;
    return ResolvePath(programFolder, m_values.soundFile);
}

Settings OptionsController::ApplyTo(Settings settings) const {
    for (const SettingKey& row : kSettingKeys)
        if (row.dialog != InDialog::No)
            CopySetting(m_values, settings, row);
    return settings;
}
