#include "ui/main_window.h"

#include "base/pictures.h"
#include "settings/paths.h"
#include "ui/about_dialog.h"
#include "ui/board_view.h"
#include "ui/bundled_files.h"
#include "ui/main_menus.h"
#include "ui/options_dialog.h"
#include "ui/own_windows.h"
#include "ui/skin_panel.h"
#include "ui/skin_pictures.h"
#include "ui/statistics_window.h"
#include "ui/status_bar_ticker.h"
#include "ui/window_keys.h"
#include "ui/window_layout.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QKeySequence>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <cctype>

namespace {

using window_layout::Control;

constexpr const char* kCaption = "Twinfold Aide 2.3 - Zorvik Version";
constexpr const char* kProductName = "Twinfold Aide";
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// A second look at the place once the window manager has framed the window: every half second until
// it has (a loaded desktop can take seconds), or at most this long where nothing frames windows.
constexpr int kReplaceAfterMs = 500;
constexpr int kFrameWaitMs = 5000;

QRect ToQRect(const Rect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : kIconSizes)
        icon.addFile(QString(":/icons/twinfold-aide-%1.png").arg(size), QSize(size, size));
    return icon;
}

constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowCloseButtonHint;

// The window's buttons, each once: the skin's widget, its place, the controller's state it shows, the
// command a click runs and the key that clicks it. The key is the button's own shortcut (Sync gives
// it), which clicks the button only while this window has the focus and the button is enabled.
struct WindowButton {
    PictureButton SkinPanel::*button;
    Control place;
    ButtonState PanelState::*state;
    void (MainController::*command)();
    const ButtonKey& key;
};
constexpr WindowButton kButtons[] = {
    {&SkinPanel::m_startButton, Control::Start, &PanelState::start, &MainController::OnStartStop,
     window_keys::kStartStop},
    {&SkinPanel::m_showHintButton, Control::ShowHint, &PanelState::showHint, &MainController::OnShowHint,
     window_keys::kShowHint},
    {&SkinPanel::m_playHintButton, Control::PlayHint, &PanelState::playHint, &MainController::OnPlayHint,
     window_keys::kPlayHint},
    {&SkinPanel::m_collapseButton, Control::Collapse, &PanelState::collapse, &MainController::OnCollapse,
     window_keys::kCollapse},
};

QKeySequence KeyOf(const ButtonKey& key) {
    return QKeySequence::fromString(QString::fromLatin1(key.key), QKeySequence::PortableText);
}

// Every timer the controller may start; each is one QTimer of the window.
constexpr TimerId kTimers[] = {TimerId::Progress,   TimerId::Clock,    TimerId::Rescan,
                               TimerId::HintExpiry, TimerId::IdleHint, TimerId::KeepFront};

} // namespace

MainWindow::MainWindow(Desktop& desktop, MainController::Options options, std::unique_ptr<Config> config,
                       WorkerExitGuard* exitGuard, QWidget* parent)
    : QMainWindow(parent), m_session(desktop, exitGuard), m_ownWindows(WatchOwnWindows(m_session)),
      m_config(config ? std::move(config) : std::make_unique<Config>()),
      m_opener([this](const std::string& text) { ShowNotice(text); }) {
    // A settings file too large to be used whole is said on the status line, once the window is up and
    // after its own start-up notices; the reading that notices it may happen on another thread.
    m_config->SetNoticeSink([this](const std::string& text) {
        std::string sentence = text;
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        QMetaObject::invokeMethod(
            this, [this, sentence] { ShowNotice(sentence + "."); }, Qt::QueuedConnection);
    });
    MainWindowHost& host = *this;
    m_controller = std::make_unique<MainController>(m_session, *m_config, host, options);
    m_session.NotifyStopsWith(m_trayNotices);
    setWindowTitle(kCaption);
    setWindowIcon(ProgramIcon());
    setWindowFlags(kWindowFlags);
    // There from the start, empty, for the menus to come; the window's height follows it.
    menuBar()->installEventFilter(this);

    m_skin = new SkinPanel(picture::kBackground, this);
    setCentralWidget(m_skin);
    connect(m_skin, &SkinPanel::statusLineClicked, this, &MainWindow::OnStatusHistory);
    m_boardView = new BoardView(m_skin);
    m_boardView->setGeometry(ToQRect(window_layout::ControlRect(Control::BoardView)));
    for (const WindowButton& b : kButtons)
        connect(&(m_skin->*b.button), &QAbstractButton::clicked, this,
                [this, command = b.command] { Run([&] { (m_controller.get()->*command)(); }); });
    for (const TimerId id : kTimers) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { Run([&] { m_controller->OnTimer(id); }); });
        m_timers[id] = timer;
    }
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
    // A desktop-wide grab never reaches this window; where the desktop has none, this still stops.
    m_stopShortcut = new QShortcut(this);
    m_stopShortcut->setContext(Qt::WindowShortcut);
    connect(m_stopShortcut, &QShortcut::activated, this,
            [this] { Run([&] { m_controller->OnStopKeyInWindow(); }); });

    BuildMenus();
    CreateTrayIcon();
    m_ticker = new StatusBarTicker(m_skin);
    m_skin->SetTickerStrip(m_ticker);
    // A failed download stays off the screen, as the announcements are no concern of the game, but the
    // trace keeps it for a bug report.
    connect(m_ticker, &StatusBarTicker::ended, this, [this] {
        if (!m_ticker->Problem().empty())
            m_session.Note("news ticker: " + m_ticker->Problem());
    });

    Run([&] { m_controller->Open(); });
    SetStopShortcut();
    SyncExpanded();
    // After the controller's own start-up notices, which would otherwise cover it at once.
    if (const std::string problem = SettingsSaveProblem(*m_config); !problem.empty())
        ShowNotice(problem);
}

MainWindow::~MainWindow() {
    m_config->SetNoticeSink(nullptr);
    // The controller's last calls reach the timers, which must still be there.
    m_controller->Close();
    m_controller.reset();
}

QSize MainWindow::ScaledSize() const {
    const QScreen* s = screen();
    const QSize background = SkinPicture(picture::kBackground).size();
    const window_layout::Size client = window_layout::TemplateClientSize();
    const window_layout::Size size = window_layout::WindowSizeForDpi(
        static_cast<int>(s->logicalDotsPerInchX()), static_cast<int>(s->logicalDotsPerInchY()),
        {background.width(), background.height()},
        {client.width, client.height + menuBar()->sizeHint().height()});
    // At a high resolution the menu titles outgrow the skin's width; the window widens to hold them
    // rather than fold them behind the menu bar's "»".
    return {std::max(size.width, menuBar()->sizeHint().width()), size.height};
}

void MainWindow::ApplySettings(bool initial) {
    Run([&] { m_controller->ApplySettings(initial); });
    SetStopShortcut();
}

void MainWindow::SetStopShortcut() {
    const auto chord = m_controller->WindowStopKey();
    std::string text = chord ? chord->Text() : std::string();
    // Qt names the Super modifier Meta.
    if (const auto super = text.find("Super+"); super != std::string::npos)
        text.replace(super, 6, "Meta+");
    QKeySequence key = QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
    // Start/Stop's own key stops autoplay already; the same key twice would be ambiguous and do nothing.
    if (key == KeyOf(window_keys::kStartStop))
        key = QKeySequence();
    m_stopShortcut->setKey(key);
}

void MainWindow::ShowNotice(const std::string& text) {
    Run([&] { m_controller->ShowNotice(text); });
}

bool MainWindow::StartNewsTicker() {
    return StartTickerUnlessControlHeld(*m_ticker, *m_config);
}

// --- menus and tray ---

void MainWindow::BuildMenus() {
    m_rooms = BuildRoomItems(*m_config);
    for (const MenuPopup& popup : MenuBarLayout(m_rooms, m_controller->OffersForgetSharePermission())) {
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(popup.title));
        HoldAutoplayWhileOpen(*menu);
        for (const MenuEntry& entry : popup.entries) {
            if (entry.id == command::kSeparator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromStdString(entry.text));
            action->setData(entry.id);
            connect(action, &QAction::triggered, this, [this, id = entry.id] { OnCommand(id); });
        }
    }
}

void MainWindow::HoldAutoplayWhileOpen(QMenu& menu) {
    // Autoplay holds its next move from the moment a menu opens, not at the next progress tick: bringing
    // the game to the front meanwhile would close it. Once it has closed, whatever else is open decides.
    connect(&menu, &QMenu::aboutToShow, this, [this] { m_controller->OnOwnWindow(true); });
    connect(&menu, &QMenu::aboutToHide, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { m_controller->OnOwnWindow(false); }, Qt::QueuedConnection);
    });
}

void MainWindow::CreateTrayIcon() {
    m_tray.Create(kProductName, windowIcon());
    if (m_tray.Menu())
        HoldAutoplayWhileOpen(*m_tray.Menu());
    // Shown only while the settings ask for it (FollowSettings).
    m_tray.HideIcon();
    connect(&m_tray, &SystemTray::restoreRequested, this, &MainWindow::OnRestore);
    connect(&m_tray, &SystemTray::optionsRequested, this, &MainWindow::OnOptions);
    connect(&m_tray, &SystemTray::statisticsRequested, this, &MainWindow::OnStatistics);
    connect(&m_tray, &SystemTray::exitRequested, this, [this] {
        // The window may be hidden in the tray, where closing it alone would not end the program.
        close();
        QCoreApplication::quit();
    });
}

void MainWindow::OnCommand(int id) {
    const MenuCommand c = DecideCommand(id, m_rooms);
    switch (c.kind) {
    case MenuCommand::Kind::Options:
        return OnOptions();
    case MenuCommand::Kind::Statistics:
        return OnStatistics();
    case MenuCommand::Kind::About:
        return OnAbout();
    case MenuCommand::Kind::BugReport:
        return OnBugReport();
    case MenuCommand::Kind::KeyList:
        return OnKeyList();
    case MenuCommand::Kind::OwnPage:
        m_opener.OpenOwnPage(FindBundledFile(c.page, GetProgramFolder()), c.fragment);
        return;
    case MenuCommand::Kind::Room:
        return OnRoom(id);
    case MenuCommand::Kind::ForgetSharePermission:
        Run([&] { m_controller->OnForgetSharePermission(); });
        return;
    case MenuCommand::Kind::None:
        return;
    }
}

void MainWindow::OnRoom(int id) {
    if (const auto address = RoomAddress(m_rooms, id))
        m_opener.OpenWebAddress(*address);
}

void MainWindow::OnOptions() {
    if (m_optionsOpen)
        return;
    m_optionsOpen = true;
    Settings settings = GetSettings();
    const bool ok = RunOptionsDialog(this, settings, *m_config,
                                     [this](const QString& path) { m_sound.Play(path.toStdString()); });
    m_optionsOpen = false;
    if (!ok)
        return;
    SetSettings(settings);
    ApplySettings(false);
}

void MainWindow::OnStatistics() {
    if (!m_statistics)
        m_statistics = std::make_unique<StatisticsWindow>(
            HistoryStore::PathIn(HistoryStore::DataFolderFromEnvironment()),
            [] { return QDateTime::currentMSecsSinceEpoch(); }, this);
    else
        m_statistics->Refresh();
    m_statistics->show();
    m_statistics->raise();
    m_statistics->activateWindow();
}

void MainWindow::OnAbout() {
    AboutDialog(m_opener, GetProgramFolder(), this).exec();
}

void MainWindow::OnBugReport() {
    BugReportOptions options = m_reportOptions;
    options.settingsFile = m_config->GetFilePath();
    const BugReportResult report = WriteBugReport(m_session, options);
    if (!report.ok) {
        ShowNotice(report.problem);
        return;
    }
    const QString folder = QString::fromStdString(report.folder);
    QMessageBox box(QMessageBox::Question, "Submit a bug report",
                    "The bug report is in the folder\n" + folder +
                        "\n\nNothing was sent: attach the folder to your message. Open it now?",
                    QMessageBox::Open | QMessageBox::Close, this);
    box.setObjectName("bugReportBox");
    box.setDefaultButton(QMessageBox::Open);
    if (box.exec() == QMessageBox::Open)
        m_opener.OpenLocalFolder(report.folder);
}

void MainWindow::OnKeyList() {
    const auto stopKey = m_controller->WindowStopKey();
    QStringList lines;
    for (const std::string& line :
         KeyListLines(stopKey ? stopKey->Text() : std::string(), m_controller->StopKey().has_value()))
        lines.append(QString::fromStdString(line));
    auto* box = new QMessageBox(QMessageBox::NoIcon, tr("Keyboard shortcuts"), lines.join('\n'),
                                QMessageBox::Close, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("keyList");
    box->open();
}

void MainWindow::OnStatusHistory() {
    QStringList lines;
    for (const std::string& line : m_controller->StatusHistory())
        lines.prepend(QString::fromStdString(line)); // newest first
    auto* box = new QMessageBox(QMessageBox::NoIcon, tr("Status messages"), lines.join('\n'),
                                QMessageBox::Close, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("statusHistory");
    box->open();
    Run([&] { m_controller->NoticeRead(); });
}

void MainWindow::OnRestore() {
    showNormal();
    raise();
    activateWindow();
    if (GetSettings().minimizeToTray == 0 && isVisible())
        m_tray.HideIcon();
}

void MainWindow::FollowSettings(const Settings& settings, bool initial) {
    if (initial)
        PlayStartupSound(m_sound, settings);
    // While the option is on the icon stays, whether the window shows or not; turned off, it goes at
    // once unless the window is in the tray, whose Restore takes it away then.
    if (settings.minimizeToTray != 0)
        m_tray.ShowIcon();
    else if (isVisible())
        m_tray.HideIcon();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        OnMinimized();
}

void MainWindow::OnMinimized() {
    switch (DecideMinimize(GetSettings().minimizeToTray != 0, m_tray.IsEnabled())) {
    case MinimizeTo::Taskbar:
        return;
    case MinimizeTo::Tray:
        m_tray.ShowIcon();
        // Off the screen and out of the taskbar: only the icon brings it back.
        hide();
        return;
    case MinimizeTo::TaskbarNoTray:
        ShowNotice(NoTrayRefusal());
        return;
    }
}

// --- what the controller asks of the window ---

void MainWindow::StartTimer(TimerId id, int periodMs) {
    m_timers.at(id)->start(periodMs);
}

void MainWindow::StopTimer(TimerId id) {
    m_timers.at(id)->stop();
}

void MainWindow::RefreshView() {
    m_boardView->SetSnapshot(m_controller->ViewSnapshot());
}

void MainWindow::PutInFront(bool onTop) {
    const Qt::WindowFlags flags = onTop ? kWindowFlags | Qt::WindowStaysOnTopHint : kWindowFlags;
    if (QWindow* window = windowHandle()) {
        // Straight to the window system: QWidget::setWindowFlags would hide and re-create the window.
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
    raise();
    activateWindow();
}

bool MainWindow::OwnWindowOpen() const {
    return QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr ||
           (m_statistics && m_statistics->isVisible());
}

void MainWindow::SetBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::SettingsApplied(const Settings& settings, bool initial) {
    FollowSettings(settings, initial);
    emit settingsApplied(settings, initial);
}

// --- the widgets follow the controller ---

void MainWindow::Sync() {
    const PanelState& s = m_controller->State();
    for (const WindowButton& b : kButtons) {
        PictureButton& button = m_skin->*b.button;
        const ButtonState& state = s.*b.state;
        if (state.faces != (m_shown.*b.state).faces)
            button.SetImages(state.faces.normal, state.faces.hover, state.faces.pressed,
                             state.faces.disabled);
        button.setEnabled(state.enabled);
        if (const QString caption = QString::fromStdString(state.caption); caption != button.text()) {
            button.setText(caption);
            // A new text sets the button's shortcut from its mnemonic; the button's key stays.
            button.setShortcut(KeyOf(b.key));
        }
        button.setToolTip(QString::fromStdString(state.toolTip));
    }
    for (std::size_t pane = 0; pane < std::size(s.panes); ++pane)
        if (s.panes[pane] != m_shown.panes[pane])
            m_skin->SetStatusText(static_cast<int>(pane), QString::fromStdString(s.panes[pane]), true);
    const bool expandedChanged = s.expanded != m_shown.expanded;
    m_shown = s;
    if (expandedChanged)
        SyncExpanded();
}

void MainWindow::SyncExpanded() {
    const bool expanded = m_shown.expanded;
    const int shift = expanded ? 0 : window_layout::kCollapseDelta;
    m_boardView->setVisible(expanded);
    for (const WindowButton& b : kButtons)
        (m_skin->*b.button).setGeometry(ToQRect(window_layout::ControlRect(b.place)).translated(0, -shift));
    m_skin->SetExpanded(expanded, window_layout::kCollapseDelta);
    const QSize scaled = ScaledSize();
    setFixedSize(scaled.width(), scaled.height() - shift);
    // The client area takes its new size now, not at the next paint: the ticker's place follows it.
    layout()->invalidate();
    layout()->activate();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menuBar() &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved))
        // The menu bar takes the action in after this filter: its new height is known a moment later.
        QMetaObject::invokeMethod(this, &MainWindow::SyncExpanded, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

// --- placing the window ---

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    PlaceAtRightEdge();
    PlaceOnceFramed(kFrameWaitMs);
}

void MainWindow::PlaceOnceFramed(int leftMs) {
    QTimer::singleShot(kReplaceAfterMs, this, [this, leftMs] {
        const int left = leftMs - kReplaceAfterMs;
        if (!windowHandle()->frameMargins().isNull() || left <= 0)
            PlaceAtRightEdge();
        else
            PlaceOnceFramed(left);
    });
}

void MainWindow::PlaceAtRightEdge() {
    // The frame as the window system has it: the widget's own copy is refreshed only when the window
    // moves, so a window manager that frames the window where it stands leaves that copy empty.
    QWindow* handle = windowHandle();
    const QRect frame = handle->frameGeometry();
    const QRect area = screen()->availableGeometry();
    const Point at = window_layout::RightEdgePlace(
        {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()},
        {frame.width(), frame.height()});
    if (frame.topLeft() != QPoint(at.x, at.y))
        handle->setFramePosition({at.x, at.y});
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Run([&] { m_controller->Close(); });
    QMainWindow::closeEvent(event);
}
