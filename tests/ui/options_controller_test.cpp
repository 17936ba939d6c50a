// The options dialog's rules without the dialog: the speed slider's steps, Default, the enable rules and
// the sound to test. The dialog itself is in options_dialog_test.cpp.
#include "settings/settings.h"
#include "ui/options_controller.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// The slider starts at playSpeed divided by the step, rounded down and held within 1 to 10; the
// stored value is the position times the step.
struct SpeedCase {
    const char* name;
    int playSpeed;
    int playSpeedMin; // as the file reads
    int slider;       // where the slider starts
    int moveTo;       // 0: left alone
    int stored;       // PlaySpeed after OK
};

// A step of 0 or less is replaced by 1500: with -200, position 3 stores 4500. Rounding and limits
// reach the stored value even if the slider is never moved: 4000 becomes 2 * 1500 = 3000, and
// 99000 gives 66, held at 10, so 15000. Large products are capped: 10 * 100000 would be 1000000,
// so kMaxPlaySpeedMs is stored.
const SpeedCase kSpeedCases[] = {
    {"3000 with the default step", 3000, 1500, 2, 0, 3000},
    {"4000 rounds down to a step", 4000, 1500, 2, 0, 3000},
    {"moved to the slow end", 3000, 1500, 2, 10, 15000},
    {"moved to the fast end", 3000, 1500, 2, 1, 1500},
    {"a step of 0 (also a step that is no number)", 3000, 0, 2, 0, 3000},
    {"a negative step", 3000, -200, 2, 3, 4500},
    {"an own step", 3000, 500, 6, 0, 3000},
    {"below the first step", 150, 1500, 1, 0, 1500},
    {"beyond the last step", 99000, 1500, 10, 0, 15000},
    {"a step near the integer limit", 3000, 2147483647, 1, 2, kMaxPlaySpeedMs}, // no overflow
    {"ten steps past ten minutes", 3000, 100000, 1, 10, kMaxPlaySpeedMs},
};

TEST(OptionsController, SpeedSliderInStepsOfPlaySpeedMin) {
    for (const auto& c : kSpeedCases) {
        SCOPED_TRACE(c.name);
        Settings s;
        s.playSpeed = c.playSpeed;
        OptionsController controller(s, c.playSpeedMin);
        EXPECT_EQ(controller.State().sliderPosition, c.slider);
        // Checked before the slider moves, so the number in the title is the starting position.
        EXPECT_EQ(controller.State().speedTitle, "Play Speed      " + std::to_string(c.slider));
        // 0 can mean "left alone" because real positions begin at 1.
        if (c.moveTo != 0)
            controller.OnSlider(c.moveTo);
        controller.OnOk();
        EXPECT_EQ(controller.ApplyTo(s).playSpeed, c.stored);
    }
}

TEST(OptionsController, DefaultResetsWhatTheDialogCarriesButNotTheBrainLevel) {
    Settings s;
    s.treasureChests = 1;
    s.saveGoldCards = 1;
    s.alwaysOnTop = 0;
    s.alwaysPlayAgain = 0;
    s.playTime = 4;
    s.playSoundStartup2 = 1;
    s.soundFile = "other.wav";
    s.playSpeed = 12000;
    s.useFreeCell = 0;
    s.brainLevel = 2;
    s.usePowerups = 0;
    // A step other than 1500 shows that Default works out the position again from the step in use:
    // 12000 starts at the top end, and the default 3000 lands on 3.
    OptionsController controller(s, 1000);
    controller.OnDefault();
    EXPECT_EQ(controller.State().sliderPosition, 3); // 3000 in steps of 1000
    controller.OnOk();
    // Starts from a fresh Settings, so whatever was changed above and is not listed here must be
    // back at its default.
    Settings expected;
    expected.brainLevel = 2;  // Default leaves the level alone
    expected.usePowerups = 0; // the dialog never carries it
    EXPECT_EQ(controller.ApplyTo(s), expected);
}

TEST(OptionsController, EnableRulesFollowTheirCheckBoxes) {
    Settings s;
    s.alwaysPlayAgain = 0;
    s.playSoundStartup2 = 0;
    OptionsController controller(s, 1500);
    EXPECT_FALSE(controller.State().playTimeEnabled);
    EXPECT_FALSE(controller.State().soundControlsEnabled);
    // Written straight into the controller's values with no further call; the next State() must
    // already reflect it.
    OptionsController::SetFlag(controller.Values().alwaysPlayAgain, true);
    OptionsController::SetFlag(controller.Values().playSoundStartup2, true);
    EXPECT_TRUE(controller.State().playTimeEnabled);
    EXPECT_TRUE(controller.State().soundControlsEnabled);
}

TEST(OptionsController, SoundToTestIsTheFileInTheProgramFolder) {
    Settings s;
    OptionsController controller(s, 1500);
    // The default sound name is relative and is joined to the program folder; the absolute path
    // below is returned unchanged.
    EXPECT_EQ(controller.SoundToTest("/opt/twinfold"), "/opt/twinfold/Velmora.wav");
    controller.Values().soundFile = "/usr/share/sounds/x.wav";
    EXPECT_EQ(controller.SoundToTest("/opt/twinfold"), "/usr/share/sounds/x.wav");
    controller.Values().soundFile = "";
    // With no name there is nothing to play, so the answer is nullopt and not the bare folder.
    EXPECT_EQ(controller.SoundToTest("/opt/twinfold"), std::nullopt);
}

} // namespace
