#pragma once

#include "ui/options_controller.h"

#include <QDialog>

class Config;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSlider;
class QToolButton;

// The "Program Options" dialog: the options of the settings file that have a control, the speed slider,
// Default, a sound test and a sound file chooser. It edits a copy; the caller takes the values after OK
// (RunOptionsDialog below). The decisions are OptionsController's; this class only wires and shows.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(const Settings& settings, int playSpeedMin, QWidget* parent = nullptr);

    const OptionsController& Controller() const { return m_controller; }

signals:
    // The test button: the sound file to play, resolved against the program's folder.
    void soundTestRequested(const QString& path);

public slots:
    void accept() override;

private:
    void OnAlwaysPlayAgain();
    void OnPlaySound();
    void OnTestSound();
    void OnBrowse();
    void OnDefault();
    void OnSpeedChanged(int position);

    // Controls into the controller's members, and back.
    void ReadControls();
    void WriteControls();
    // Enabled states, slider and speed title from the controller.
    void Refresh();

    OptionsController m_controller;
    QCheckBox* m_alwaysOnTop;
    QCheckBox* m_alwaysHint;
    QCheckBox* m_minimizeToTray;
    QCheckBox* m_alwaysPlayAgain;
    QComboBox* m_playTime;
    QCheckBox* m_notifyOnStop;
    QCheckBox* m_playSound;
    QLineEdit* m_soundFile;
    QToolButton* m_testSound;
    QToolButton* m_browse;
    QGroupBox* m_speedGroup;
    QSlider* m_speed;
    QCheckBox* m_useFreeCell;
    QComboBox* m_brainLevel;
};

// The Options command: runs the dialog on a copy of `settings` (the slider step read from `config`);
// on OK copies the dialog's values into `settings`, writes the changed keys to `config` and returns
// true, after which the caller applies them (without the start-up sound). Cancel changes nothing.
// `playSound` serves the test button.
bool RunOptionsDialog(QWidget* parent, Settings& settings, Config& config,
                      const std::function<void(const QString&)>& playSound);
