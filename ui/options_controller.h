#pragma once

#include "settings/settings.h"

#include <optional>
#include <string>

// What the options dialog decides, without a widget: the edited values, which controls are enabled,
// the speed slider and its group title, Default and OK. The dialog copies its controls in before each
// decision and shows State() afterwards; tests drive this class alone.
class OptionsController {
public:
    static constexpr int kDefaultPlaySpeedMin = 1500;
    static constexpr int kSliderMin = 1;
    static constexpr int kSliderMax = 10;

    // `playSpeedMin`: milliseconds per slider step as the settings file gives it; 0 (also what a text
    // that is no number reads as) or a negative value is taken as kDefaultPlaySpeedMin.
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

    // Handlers; the dialog has copied its controls into the members before calling them.
    void OnSlider(int position);
    void OnDefault();
    // Takes the speed from the slider; the dialog then closes with OK.
    void OnOk();

    // The file the test button plays: the sound file resolved against `programFolder`; none for an
    // empty name.
    std::optional<std::string> SoundToTest(const std::string& programFolder) const;

    // `settings` with the dialog's values copied in: everything the dialog edits, and the brain level;
    // bUsePowerups keeps its value.
    Settings ApplyTo(Settings settings) const;

    // A check box's state into a flag member: a flag that already says the same keeps its value, so a
    // 5 in the file stays 5 unless the box is changed.
    static void SetFlag(int& member, bool checked);

    // The dialog's members, named after the settings they carry; flags are non-zero when set.
    int m_nPlayTime = 0;
    int m_bAlwaysOnTop = 1;
    int m_bAlwaysHint = 1;
    int m_bAlwaysPlayAgain = 1;
    int m_bPlaySound = 0;
    int m_bMinimizeToTray = 0;
    std::string m_strSoundFile;
    int m_nPlaySpeed = 3000;
    int m_bTreasureChests = 0;
    int m_bUseFreeCell = 1;
    int m_bSaveGoldCards = 0;
    int m_nBrainLevel = 1; // 1 Normal, 2 Strong; another value from the file is kept until changed

private:
    static int ClampSlider(int position);

    int m_playSpeedMin;
    int m_sliderPosition = 1;
};

// The title of the speed group for a slider position.
std::string PlaySpeedTitle(int position);
