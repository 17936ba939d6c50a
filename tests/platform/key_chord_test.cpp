// Key chords as the settings file writes them, and the stop key of the in-memory desktop.
#include "platform/fake/fake_desktop.h"
#include "platform/key_chord.h"

#include <gtest/gtest.h>

namespace {

struct ChordCase {
    const char* text;
    const char* expected; // Text() of the chord read, or nullptr when it is refused
    std::uint32_t keysym;
};

const ChordCase kChordCases[] = {
    {"Ctrl+Alt+S", "Ctrl+Alt+S", 0x73},
    {" alt + control + s ", "Ctrl+Alt+S", 0x73}, // any order and case, blanks around the parts
    {"Super+F9", "Super+F9", 0xFFC6},
    {"ctrl+shift+7", "Ctrl+Shift+7", 0x37},
    {"Win+pageup", "Super+PageUp", 0xFF55},
    {"Pause", "Pause", 0xFF13}, // the two keys no program needs plain
    {"Shift+ScrollLock", "Shift+ScrollLock", 0xFF14},
    {"S", nullptr, 0},       // every S typed anywhere would stop autoplay
    {"Shift+S", nullptr, 0}, // and every capital S
    {"F5", nullptr, 0},      // the browser's reload
    {"Ctrl+Ctrl+S", nullptr, 0},
    {"Ctrl+Alt+", nullptr, 0},
    {"Ctrl+Alt+SS", nullptr, 0},
    {"Hyper+S", nullptr, 0},
    {"Ctrl+F0", nullptr, 0},
    {"Ctrl+F25", nullptr, 0},
    {"", nullptr, 0},
};

TEST(KeyChord, ReadsChordsAndRefusesBareKeys) {
    for (const ChordCase& c : kChordCases) {
        SCOPED_TRACE(c.text);
        const auto chord = ParseKeyChord(c.text);
        if (!c.expected) {
            EXPECT_FALSE(chord.has_value()) << chord->Text();
            continue;
        }
        ASSERT_TRUE(chord.has_value());
        EXPECT_EQ(chord->Text(), c.expected);
        EXPECT_EQ(chord->keysym, c.keysym);
        EXPECT_EQ(ParseKeyChord(chord->Text()), chord) << "Text() reads back as the same chord";
    }
}

TEST(KeyChord, InMemoryDesktopCountsPressesOfTheGrabbedChordOnly) {
    FakeDesktop desktop;
    const KeyChord stop = *ParseKeyChord("Ctrl+Alt+S");
    const KeyChord other = *ParseKeyChord("Ctrl+Alt+T");
    desktop.PressChord(stop);
    EXPECT_EQ(desktop.TakeStopKeyPresses(), 0) << "nothing is grabbed yet";

    ASSERT_EQ(desktop.GrabStopKey(stop), KeyGrab::Grabbed);
    desktop.PressChord(stop);
    desktop.PressChord(other);
    desktop.PressChord(stop);
    EXPECT_EQ(desktop.TakeStopKeyPresses(), 2);
    EXPECT_EQ(desktop.TakeStopKeyPresses(), 0) << "each press is taken once";

    desktop.TakeChordElsewhere(other);
    EXPECT_EQ(desktop.GrabStopKey(other), KeyGrab::Taken);
    EXPECT_FALSE(desktop.GrabbedStopKey().has_value()) << "a refused grab leaves none";
}

} // namespace
