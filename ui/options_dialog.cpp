/*
 * Shows the program's options in a modal dialog and hands the edited values back when it closes
 * with OK. The controller holds a working copy of the settings: WriteControls puts that copy into
 * the widgets, ReadControls takes the widgets back into it, and Refresh shows what follows from
 * it, such as enabled controls and the speed title. Handlers whose decision rests on the widgets
 * call ReadControls first, so the controller never decides on stale values. The slider goes its
 * own way, through OnSpeedChanged and Refresh. The caller's settings change only after OK, so
 * Cancel drops each edit.
 */
#include "ui/options_dialog.h"

#include "settings/config.h"
#include "settings/paths.h"
#include "ui/icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An item's position is the value stored in playTime: 3 means "4 hours". Inserting or reordering
// items would change what saved settings mean, and item 0 must stay the fallback for values
// outside the list.
const char* const kPlayTimes[] = {"never stop", "1 hour",   "2 hours", "4 hours",
                                  "8 hours",    "16 hours", "24 hours"};
constexpr int kPlayTimeCount = static_cast<int>(std::size(kPlayTimes));

// The brain level's list: item 0 is level 1, item 1 level 2.
constexpr int kNormalLevel = 1;
constexpr int kStrongLevel = 2;

// The parent owns the box; the object name lets findChild reach it without a member pointer.
QCheckBox* CheckBox(const char* text, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

QToolButton* IconButton(const char* iconPath, const char* tip, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(QString::fromUtf8(iconPath)));
    button->setIconSize({16, 16});
    button->setToolTip(QString::fromUtf8(tip));
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

} // namespace

OptionsDialog::OptionsDialog(const Settings& settings, int playSpeedMin, QWidget* parent)
    : QDialog(parent), m_controller(settings, playSpeedMin) {
    setWindowTitle("Program Options");
    setObjectName("optionsDialog");

    auto* game = new QGroupBox("Game", this);
    m_alwaysOnTop = CheckBox("Always on top", "alwaysOnTop", game);
    m_alwaysHint = CheckBox("Always hint", "alwaysHint", game);
    m_minimizeToTray = CheckBox("Minimize to tray", "minimizeToTray", game);
    auto* gameLayout = new QVBoxLayout(game);
    gameLayout->addWidget(m_alwaysOnTop);
    gameLayout->addWidget(m_alwaysHint);
    gameLayout->addWidget(m_minimizeToTray);

    auto* autoPlay = new QGroupBox("Auto Play", this);
    m_alwaysPlayAgain = CheckBox("Always play again", "alwaysPlayAgain", autoPlay);
    m_playTime = new QComboBox(autoPlay);
    m_playTime->setObjectName("playTime");
    for (const char* item : kPlayTimes)
        m_playTime->addItem(QString::fromUtf8(item));
    m_notifyOnStop = CheckBox("Notify when it stops", "notifyOnStop", autoPlay);
    m_notifyOnStop->setToolTip(
        "When autoplay stops by itself (the play time is over, the game window is gone,\n"
        "an error), a desktop notification says why and how many games were won.");
    auto* autoPlayLayout = new QGridLayout(autoPlay);
    autoPlayLayout->addWidget(m_alwaysPlayAgain, 0, 0, 1, 2);
    autoPlayLayout->addWidget(new QLabel("Play Time:", autoPlay), 1, 0);
    autoPlayLayout->addWidget(m_playTime, 1, 1);
    autoPlayLayout->addWidget(m_notifyOnStop, 2, 0, 1, 2);
    autoPlayLayout->setRowStretch(3, 1);

    auto* sound = new QGroupBox("Sound", this);
    m_playSound = CheckBox("Play sound on startup", "playSound", sound);
    m_soundFile = new QLineEdit(sound);
    m_soundFile->setObjectName("soundFile");
    m_testSound = IconButton(icon::kPlaySound, "Play the sound", "testSound", sound);
    m_browse = IconButton(icon::kOpenFolder, "Choose a sound file", "browseSound", sound);
    auto* soundLayout = new QGridLayout(sound);
    soundLayout->addWidget(m_playSound, 0, 0, 1, 3);
    soundLayout->addWidget(m_soundFile, 1, 0);
    soundLayout->addWidget(m_testSound, 1, 1);
    soundLayout->addWidget(m_browse, 1, 2);

    m_speedGroup = new QGroupBox(this);
    m_speedGroup->setObjectName("speedGroup");
    m_speed = new QSlider(Qt::Horizontal, m_speedGroup);
    m_speed->setObjectName("speed");
    // The range moves the slider's value from 0 to 1, which emits valueChanged; nothing is
    // connected yet, so the controller doesn't take it for a choice.
    m_speed->setRange(OptionsController::kSliderMin, OptionsController::kSliderMax);
    m_speed->setTickPosition(QSlider::TicksBothSides);
    m_speed->setTickInterval(1);
    m_speed->setSingleStep(1);
    m_speed->setPageStep(1);
    auto* speedLayout = new QHBoxLayout(m_speedGroup);
    speedLayout->addWidget(new QLabel("fast", m_speedGroup));
    speedLayout->addWidget(m_speed, 1);
    speedLayout->addWidget(new QLabel("slow", m_speedGroup));

    auto* bonus = new QGroupBox("Bonus", this);
    m_useFreeCell = CheckBox("Use Free Cell", "useFreeCell", bonus);
    m_brainLevel = new QComboBox(bonus);
    m_brainLevel->setObjectName("brainLevel");
    // Each item carries its level as data, which ReadControls reads, but WriteControls selects by
    // index, so Normal must stay first and Strong second.
    m_brainLevel->addItem("Normal", kNormalLevel);
    m_brainLevel->addItem("Strong", kStrongLevel);
    m_brainLevel->setToolTip(
        "Normal plans a few moves ahead; Strong (the default for new installs) looks for a line that clears\n"
        "the table, and on a table that cannot be cleared removes as many cards as it can.");
    auto* bonusLayout = new QHBoxLayout(bonus);
    bonusLayout->addWidget(m_useFreeCell);
    bonusLayout->addStretch(1);
    bonusLayout->addWidget(new QLabel("Player:", bonus));
    bonusLayout->addWidget(m_brainLevel);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    // A button with the reset role triggers neither accepted nor rejected, so the dialog stays
    // open and the button needs its own connection below.
    QPushButton* byDefault = buttons->addButton("Default", QDialogButtonBox::ResetRole);
    ok->setDefault(true);
    ok->setObjectName("ok");
    byDefault->setObjectName("default");

    auto* grid = new QGridLayout(this);
    grid->addWidget(game, 0, 0);
    grid->addWidget(autoPlay, 0, 1);
    grid->addWidget(sound, 1, 0, 1, 2);
    grid->addWidget(m_speedGroup, 2, 0, 1, 2);
    grid->addWidget(bonus, 3, 0, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // clicked comes from the user only, not from setChecked. With toggled, WriteControls would run
    // these handlers halfway through, and their ReadControls would copy widgets not yet written
    // over the controller's new values.
    connect(m_alwaysPlayAgain, &QCheckBox::clicked, this, &OptionsDialog::OnAlwaysPlayAgain);
    connect(m_playSound, &QCheckBox::clicked, this, &OptionsDialog::OnPlaySound);
    connect(m_testSound, &QToolButton::clicked, this, &OptionsDialog::OnTestSound);
    connect(m_browse, &QToolButton::clicked, this, &OptionsDialog::OnBrowse);
    connect(byDefault, &QPushButton::clicked, this, &OptionsDialog::OnDefault);
    connect(m_speed, &QSlider::valueChanged, this, &OptionsDialog::OnSpeedChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionsDialog::reject);

    // Both calls are needed: WriteControls leaves out the slider, the speed title and the enabled
    // states, which Refresh sets.
    WriteControls();
    Refresh();
}

// Values the widgets cannot show exactly are kept unless the user changes the widget. The slider
// is not read here, because OnSpeedChanged has already reported its position.
void OptionsDialog::ReadControls() {
    Settings& values = m_controller.Values();
    OptionsController::SetFlag(values.alwaysOnTop, m_alwaysOnTop->isChecked());
    OptionsController::SetFlag(values.alwaysHint, m_alwaysHint->isChecked());
    OptionsController::SetFlag(values.minimizeToTray, m_minimizeToTray->isChecked());
    OptionsController::SetFlag(values.alwaysPlayAgain, m_alwaysPlayAgain->isChecked());
    OptionsController::SetFlag(values.notifyOnStop, m_notifyOnStop->isChecked());
    OptionsController::SetFlag(values.playSoundStartup2, m_playSound->isChecked());
    OptionsController::SetFlag(values.useFreeCell, m_useFreeCell->isChecked());
    // A play time outside the list shows as "never stop" and stays as it was unless another is picked.
    const int shownTime = values.playTime >= 0 && values.playTime < kPlayTimeCount ? values.playTime : 0;
    // With 9 stored the list shows item 0: index 0 leaves the 9 alone, while picking "2 hours"
    // stores 2. The fallback must match the one in WriteControls, or merely opening the dialog and
    // pressing OK would alter the value.
    if (m_playTime->currentIndex() != shownTime)
        values.playTime = m_playTime->currentIndex();
    values.soundFile = m_soundFile->text().toStdString();
    // Any level but 2 is shown as Normal, so a stored 7 stays 7 until Strong is picked.
    const int shownLevel = values.brainLevel == kStrongLevel ? kStrongLevel : kNormalLevel;
    if (m_brainLevel->currentData().toInt() != shownLevel)
        values.brainLevel = m_brainLevel->currentData().toInt();
}

void OptionsDialog::WriteControls() {
    const Settings& values = m_controller.Values();
    m_alwaysOnTop->setChecked(values.alwaysOnTop != 0);
    m_alwaysHint->setChecked(values.alwaysHint != 0);
    m_minimizeToTray->setChecked(values.minimizeToTray != 0);
    m_alwaysPlayAgain->setChecked(values.alwaysPlayAgain != 0);
    m_notifyOnStop->setChecked(values.notifyOnStop != 0);
    m_playSound->setChecked(values.playSoundStartup2 != 0);
    m_useFreeCell->setChecked(values.useFreeCell != 0);
    // An index outside the list would leave the box with no current item, and ReadControls would
    // then store -1.
    m_playTime->setCurrentIndex(values.playTime >= 0 && values.playTime < kPlayTimeCount ? values.playTime
                                                                                         : 0);
    m_soundFile->setText(QString::fromStdString(values.soundFile));
    m_brainLevel->setCurrentIndex(values.brainLevel == kStrongLevel ? 1 : 0);
}

void OptionsDialog::Refresh() {
    const OptionsController::View view = m_controller.State();
    m_playTime->setEnabled(view.playTimeEnabled);
    m_soundFile->setEnabled(view.soundControlsEnabled);
    m_testSound->setEnabled(view.soundControlsEnabled);
    m_browse->setEnabled(view.soundControlsEnabled);
    m_speedGroup->setTitle(QString::fromStdString(view.speedTitle));
    // Without the blocker setValue would emit valueChanged and return through OnSpeedChanged as if
    // the user had moved the slider. Signals resume when the function ends.
    const QSignalBlocker quiet(m_speed);
    m_speed->setValue(view.sliderPosition);
}

void OptionsDialog::OnAlwaysPlayAgain() {
    ReadControls();
    Refresh();
}

void OptionsDialog::OnPlaySound() {
    ReadControls();
    Refresh();
}

void OptionsDialog::OnTestSound() {
    // Reading first makes the test use the name as typed now, before OK. An empty name gives no
    // path, and the click does nothing.
    ReadControls();
    if (const auto path = m_controller.SoundToTest(GetProgramFolder()))
        emit soundTestRequested(QString::fromStdString(*path));
}

void OptionsDialog::OnBrowse() {
    ReadControls();
    QFileDialog chooser(this, "Choose the sound file");
    chooser.setObjectName("soundChooser");
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters({"Wave sounds (*.wav)", "All files (*)"});
    // A relative name is resolved against the program folder, so the chooser opens in the folder
    // where the current file is looked for.
    const QString current =
        QString::fromStdString(ResolvePath(GetProgramFolder(), m_controller.Values().soundFile));
    chooser.setDirectory(QFileInfo(current).absolutePath());
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    // The working copy and the edit line are set together so that they agree; a cancelled chooser
    // reaches neither.
    m_controller.Values().soundFile = chooser.selectedFiles().front().toStdString();
    m_soundFile->setText(chooser.selectedFiles().front());
}

void OptionsDialog::OnDefault() {
    // The order matters: reading first keeps pending edits in whatever the controller's defaults
    // leave alone, while reading after OnDefault would overwrite the defaults with the old
    // widgets.
    ReadControls();
    m_controller.OnDefault();
    WriteControls();
    Refresh();
}

// No ReadControls is needed: the two check boxes that decide the enabled states were read at their
// last click, and only the position and title change here.
void OptionsDialog::OnSpeedChanged(int position) {
    m_controller.OnSlider(position);
    Refresh();
}

void OptionsDialog::accept() {
    ReadControls();
    // This must precede QDialog::accept, which ends exec(); RunOptionsDialog then takes the values
    // from the controller.
    m_controller.OnOk();
    QDialog::accept();
}

// Blocks until the dialog closes. On false, neither settings nor config has been changed here.
bool RunOptionsDialog(QWidget* parent, Settings& settings, Config& config,
                      const std::function<void(const QString&)>& playSound) {
    OptionsDialog dialog(settings, ReadPlaySpeedMin(config), parent);
    // An empty function is not connected, since calling it would throw. The dialog as context ends
    // the connection with it.
    if (playSound)
        QObject::connect(&dialog, &OptionsDialog::soundTestRequested, &dialog, playSound);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Applied to the record as it is now, not as it was at opening, so keys the dialog doesn't
    // carry keep changes made while it was open.
    settings = dialog.Controller().ApplyTo(settings);
    settings.SaveChanged(config);
    return true;
}
