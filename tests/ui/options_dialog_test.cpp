/*
 * Works the options dialog through its widgets, found by object name, and checks what reaches the
 * settings and the ini file. RunOnFile covers the whole path: it loads settings from a file, opens
 * the dialog modally, lets a callback click in it, and reports whether it ended with OK. The other
 * tests build the dialog directly, accept it and read the outcome from its controller, so no file
 * is written. Both ways need a running QApplication.
 */
#include "settings/config.h"
#include "settings/paths.h"
#include "support/temp_folder.h"
#include "ui/options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Searches all descendants for an object name and the class W, so a widget of that name but
// another class also counts as missing. The names must match those the dialog gives its widgets.
template <class W>
W* Find(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A settings file of a player who edited it by hand: comments, blank lines, an unknown key, CRLF.
const std::string kHandWritten = "; my settings\r\n"
                                 "[OPTIONS]\r\n"
                                 "AlwaysOnTop=5\r\n"
                                 "PlaySpeed = 4500 \r\n"
                                 "SomethingElse=kept\r\n"
                                 "\r\n"
                                 "[ZorvikRooms]\r\n"
                                 "Lobby=https://rooms.example/lobby\r\n";

// Runs the Options command on `file` and lets `act` work the dialog while it is open.
bool RunOnFile(const std::string& file, Settings& settings, const std::function<void(OptionsDialog&)>& act) {
    Config config(file);
    // Replaces whatever the caller's settings held; afterwards they mirror the file until the
    // dialog is accepted.
    settings.Load(config);
    // Queued before the dialog opens because the call below blocks: the zero timer fires inside
    // the dialog's own event loop. Capturing by reference works since `act` outlives that loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no options dialog open";
            return;
        }
        // The callback has to close the dialog, by a button or reject(), or the modal loop never
        // returns.
        act(*dialog);
    });
    return RunOptionsDialog(nullptr, settings, config, {});
}

TEST(OptionsDialog, OkAfterMovingTheSpeedRewritesOnlyThatLine) {
    TempFolder folder;
    const std::string file = folder.File("Twinfold.ini");
    WriteFile(file, kHandWritten);
    Settings settings;
    ASSERT_TRUE(RunOnFile(file, settings, [](OptionsDialog& dialog) {
        auto* speed = Find<QSlider>(dialog, "speed");
        // The file's 4500 shows as 3, and 4 is saved as 6000 below, so one slider step is worth
        // 1500.
        EXPECT_EQ(speed->value(), 3);
        EXPECT_EQ(Find<QGroupBox>(dialog, "speedGroup")->title(), "Play Speed      3");
        speed->setValue(4);
        EXPECT_EQ(Find<QGroupBox>(dialog, "speedGroup")->title(), "Play Speed      4");
        QTest::mouseClick(Find<QPushButton>(dialog, "ok"), Qt::LeftButton);
    }));
    EXPECT_EQ(settings.playSpeed, 6000);
    EXPECT_EQ(settings.alwaysOnTop, 5); // an untouched check box keeps the file's value
    std::string expected = kHandWritten;
    // The 17 characters include the blank after 4500, which the rewrite drops; the blanks around
    // '=' and the CRLF stay.
    expected.replace(expected.find("PlaySpeed = 4500 "), 17, "PlaySpeed = 6000");
    EXPECT_EQ(ReadFile(file), expected);
}

// The notice of a stop by itself is on unless the file says 0; turned off, only its line is added.
TEST(OptionsDialog, NotifyWhenItStopsIsOneCheckBox) {
    TempFolder folder;
    const std::string file = folder.File("Twinfold.ini");
    WriteFile(file, kHandWritten);
    Settings settings;
    ASSERT_TRUE(RunOnFile(file, settings, [](OptionsDialog& dialog) {
        auto* notify = Find<QCheckBox>(dialog, "notifyOnStop");
        // The file has no NotifyOnStop line, so the tick comes from the default.
        EXPECT_TRUE(notify->isChecked());
        notify->click();
        QTest::mouseClick(Find<QPushButton>(dialog, "ok"), Qt::LeftButton);
    }));
    EXPECT_EQ(settings.notifyOnStop, 0);
    std::string expected = kHandWritten;
    // The match begins at the blank line's CRLF, so the new line lands right after
    // SomethingElse=kept and the blank line still separates the sections.
    expected.insert(expected.find("\r\n[ZorvikRooms]"), "NotifyOnStop=0\r\n");
    EXPECT_EQ(ReadFile(file), expected);

    // A second run on the saved file proves the 0 is read back. Default ticks the box again, but
    // reject() makes the run return false.
    ASSERT_TRUE(RunOnFile(file, settings, [](OptionsDialog& dialog) {
                    EXPECT_FALSE(Find<QCheckBox>(dialog, "notifyOnStop")->isChecked());
                    QTest::mouseClick(Find<QPushButton>(dialog, "default"), Qt::LeftButton);
                    EXPECT_TRUE(Find<QCheckBox>(dialog, "notifyOnStop")->isChecked()) << "on by default";
                    dialog.reject();
                }) == false);
}

TEST(OptionsDialog, CancelAfterChangesLeavesSettingsAndFile) {
    TempFolder folder;
    const std::string file = folder.File("Twinfold.ini");
    WriteFile(file, kHandWritten);
    Settings settings;
    const bool ok = RunOnFile(file, settings, [](OptionsDialog& dialog) {
        Find<QSlider>(dialog, "speed")->setValue(9);
        Find<QCheckBox>(dialog, "alwaysHint")->click();
        // Default is pressed as well, to show that it changes just the widgets and that Cancel
        // discards it like any other edit.
        QTest::mouseClick(Find<QPushButton>(dialog, "default"), Qt::LeftButton);
        dialog.reject();
    });
    EXPECT_FALSE(ok);
    // Compared with a fresh load, not with default settings, because RunOnFile has already filled
    // `settings` from the file.
    Settings loaded;
    loaded.Load(Config(file));
    EXPECT_EQ(settings, loaded);
    EXPECT_EQ(ReadFile(file), kHandWritten);
}

TEST(OptionsDialog, EnableRulesAndDefault) {
    Settings s;
    s.playSoundStartup2 = 1;
    s.playSpeed = 9000;
    OptionsDialog dialog(s, 1500);
    auto* playAgain = Find<QCheckBox>(dialog, "alwaysPlayAgain");
    auto* playTime = Find<QComboBox>(dialog, "playTime");
    auto* playSound = Find<QCheckBox>(dialog, "playSound");
    auto* soundFile = Find<QLineEdit>(dialog, "soundFile");
    auto* test = Find<QToolButton>(dialog, "testSound");
    auto* browse = Find<QToolButton>(dialog, "browseSound");
    EXPECT_TRUE(playTime->isEnabled());
    EXPECT_TRUE(soundFile->isEnabled());

    // The box starts ticked, so this click clears it, and the play time is enabled only while it
    // is ticked.
    playAgain->click();
    EXPECT_FALSE(playTime->isEnabled());
    playSound->click();
    EXPECT_FALSE(soundFile->isEnabled());
    EXPECT_FALSE(test->isEnabled());
    EXPECT_FALSE(browse->isEnabled());

    // Setting text from code works on a disabled field, which gives Default a changed name to put
    // back.
    soundFile->setText("mine.wav");
    QTest::mouseClick(Find<QPushButton>(dialog, "default"), Qt::LeftButton);
    // Default must also refresh the enabled states: play time comes back with its box, while the
    // sound file stays disabled because sound is off by default.
    EXPECT_TRUE(playAgain->isChecked());
    EXPECT_TRUE(playTime->isEnabled());
    EXPECT_FALSE(playSound->isChecked());
    EXPECT_FALSE(soundFile->isEnabled());
    EXPECT_EQ(soundFile->text(), "Velmora.wav");
    EXPECT_EQ(Find<QSlider>(dialog, "speed")->value(), 2);
    EXPECT_EQ(Find<QGroupBox>(dialog, "speedGroup")->title(), "Play Speed      2");
}

TEST(OptionsDialog, BrainLevelNormalOrStrong) {
    Settings s;
    s.brainLevel = 7; // not a level the list offers: kept unless the list is changed
    OptionsDialog dialog(s, 1500);
    auto* level = Find<QComboBox>(dialog, "brainLevel");
    EXPECT_EQ(level->currentText(), "Normal");
    dialog.accept();
    // The list shows Normal for the unknown 7, yet accepting untouched returns 7, not the value of
    // the entry shown.
    EXPECT_EQ(dialog.Controller().ApplyTo(s).brainLevel, 7);

    OptionsDialog again(s, 1500);
    Find<QComboBox>(again, "brainLevel")->setCurrentIndex(1);
    QTest::mouseClick(Find<QPushButton>(again, "default"), Qt::LeftButton);
    EXPECT_EQ(Find<QComboBox>(again, "brainLevel")->currentText(), "Strong"); // Default leaves it
    again.accept();
    // List position and stored value differ: index 1, Strong, is stored as 2.
    EXPECT_EQ(again.Controller().ApplyTo(s).brainLevel, 2);
}

TEST(OptionsDialog, TestButtonAsksForTheResolvedFile) {
    Settings s;
    // With sound off the test button is disabled and would ignore the clicks.
    s.playSoundStartup2 = 1;
    OptionsDialog dialog(s, 1500);
    QSignalSpy spy(&dialog, &OptionsDialog::soundTestRequested);
    Find<QLineEdit>(dialog, "soundFile")->setText("sounds\\chime.wav");
    QTest::mouseClick(Find<QToolButton>(dialog, "testSound"), Qt::LeftButton);
    Find<QLineEdit>(dialog, "soundFile")->setText("");
    QTest::mouseClick(Find<QToolButton>(dialog, "testSound"), Qt::LeftButton); // nothing for an empty name
    // Two clicks, one signal. Asserted, since reading the first entry of an empty spy would be out
    // of range.
    ASSERT_EQ(spy.count(), 1);
    // A relative name is taken from the program's folder and its backslash becomes a slash; the
    // test creates no such file, so the request does not depend on one.
    EXPECT_EQ(spy.at(0).at(0).toString().toStdString(), GetProgramFolder() + "/sounds/chime.wav");
}

TEST(OptionsDialog, FileChooserPutsTheChosenPathInTheBox) {
    TempFolder folder;
    const std::string chosen = folder.File("bell.wav");
    WriteFile(chosen, "RIFF");
    Settings s;
    s.playSoundStartup2 = 1;
    s.soundFile = folder.File("old.wav");
    OptionsDialog dialog(s, 1500);
    dialog.show();
    bool seen = false;
    // Fires in the chooser's event loop, started by the click below. The dialog itself is shown
    // without being modal, so the active modal widget is the chooser.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        seen = true;
        // The chooser opens in the folder of the current sound file, even though old.wav itself
        // was never created.
        EXPECT_EQ(chooser->directory().absolutePath().toStdString(), folder.Path().string());
        chooser->selectFile(QString::fromStdString(chosen));
        // Called by name through the meta-object because QFileDialog::accept() is protected.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(Find<QToolButton>(dialog, "browseSound"), Qt::LeftButton);
    // The assertion in the callback leaves just the callback, so this flag shows that the chooser
    // really appeared.
    EXPECT_TRUE(seen);
    EXPECT_EQ(Find<QLineEdit>(dialog, "soundFile")->text().toStdString(), chosen);
    dialog.accept();
    EXPECT_EQ(dialog.Controller().ApplyTo(s).soundFile, chosen);
}

} // namespace
