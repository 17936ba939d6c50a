#pragma once

#include "settings/settings.h"

#include <optional>
#include <string>

// What the options dialog decides, without a widget: the edited values, which controls are enabled,
// the speed slider and its group title, Default and OK. The dialog copies its controls in before each
// decision and shows State() afterwards; tests drive this class alone.
class OptionsController {
public:
    static constexpr int kSliderMin = 1;
    static constexpr int kSliderMax = 10;

    // `playSpeedMin`: milliseconds per slider step as the settings file gives it; 0 (also what a text
    // that is no number reads as) or a negative value is taken as the key's default.
    OptionsController(const Settings& settings, int playSpeedMin);

    // What the dialog shows besides the values themselves.
    struct View {
        bool playTimeEnabled = true;      // follows "Always play again"
        bool soundControlsEnabled = true; // the path, the test and the browse button follow "Play sound"
        int sliderPosition = 1;           // 1 (fast) .. 10 (slow)
        std::string speedTitle;           // the title of the speed group
    };
    View State() const;

    int PlaySpeedMin() const { return m_playSpeedMin; }

    // Handlers; the dialog has copied its controls into Values() before calling them.
    void OnSlider(int position);
    void OnDefault();
    // Takes the speed from the slider; the dialog then closes with OK.
    void OnOk();

    // The file the test button plays: the sound file resolved against `programFolder`; none for an
    // empty name.
    std::optional<std::string> SoundToTest(const std::string& programFolder) const;

    // `settings` with the dialog's values copied in: every key of the record that the dialog carries
    // (the brain level too); the others, such as bUsePowerups, keep their values.
    Settings ApplyTo(Settings settings) const;

    // A check box's state into a flag: a flag that already says the same keeps its value, so a 5 in
    // the file stays 5 unless the box is changed.
    static void SetFlag(int& flag, bool checked);

    // The values the dialog edits, a copy of the record it was opened with; flags are non-zero when
    // set.
    Settings& Values() { return m_values; }
    const Settings& Values() const { return m_values; }

private:
    static int ClampSlider(int position);

    Settings m_values;
    int m_playSpeedMin;
    int m_sliderPosition = 1;
};

// The title of the speed group for a slider position.
std::string PlaySpeedTitle(int position);
