#pragma once

#include "engine/bug_report.h"
#include "engine/game_session.h"
#include "settings/config.h"
#include "ui/main_controller.h"
#include "ui/rooms_menu.h"
#include "ui/sound_player.h"
#include "ui/system_tray.h"
#include "ui/url_opener.h"

#include <QMainWindow>
#include <QShortcut>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BoardView;
class QMenu;
class SkinPanel;
class StatisticsWindow;
class StatusBarTicker;

// The main window: the skinned client area with the board view, the four buttons, the status line and
// the news ticker's strip, under the menu bar (Options, Rooms, Help), with the tray icon. It owns the
// game session, and forwards its buttons and timers to the controller, which decides;
// the window only shows the controller's state. What the menu commands do is DecideCommand's choice.
class MainWindow : public QMainWindow, private MainWindowHost {
    Q_OBJECT

public:
    // Watches and plays the game on `desktop`, which outlives the window, through a game session of its
    // own. Uses the settings file beside the program unless `config` names another. The session's worker
    // is listed in `exitGuard`, when given, for the program's exit.
    explicit MainWindow(Desktop& desktop, MainController::Options options = {},
                        std::unique_ptr<Config> config = nullptr, WorkerExitGuard* exitGuard = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Applies the controller's settings to the window and the engine; `initial` at start-up.
    void ApplySettings(bool initial);
    const Settings& GetSettings() const { return m_controller->GetSettings(); }
    void SetSettings(const Settings& settings) { m_controller->SetSettings(settings); }

    // When autoplay stops by itself, the tray icon's message says why while the icon is shown, and
    // `desktop` (which outlives the window) does otherwise.
    void NotifyStopsThrough(StopNotifier& desktop) { m_trayNotices.SetDesktopNotifier(&desktop); }

    // A sentence that holds the status line for a few seconds (MainController::ShowNotice).
    void ShowNotice(const std::string& text);

    // The start-up's last step: the news ticker fetches its announcements unless Ctrl is held. False
    // when it stays off. Not part of the constructor, so that a window in a test fetches nothing.
    bool StartNewsTicker();
    // What the bug report takes from the program's start-up: the version and the command line's reading
    // of a saved picture, which this layer cannot reach. The settings file is the window's own.
    void SetBugReportOptions(BugReportOptions options) { m_reportOptions = std::move(options); }

    // The menu commands, by the ids the menu bar's items carry (command::, kFirstRoomId...).
    void OnCommand(int id);
    void OnOptions();
    void OnRoom(int id);
    void OnAbout();
    void OnBugReport();
    // The window's keys, listed in a box of their own.
    void OnKeyList();
    // The Statistics window of the history, opened once and brought to the front after.
    void OnStatistics();
    StatisticsWindow* Statistics() const { return m_statistics.get(); }
    // The status line's last messages, newest first; opened by a click on the status line.
    void OnStatusHistory();
    // The tray icon's Restore and double click: the window back from the tray or the taskbar.
    void OnRestore();

    UrlOpener& Opener() { return m_opener; }
    SystemTray& Tray() { return m_tray; }
    SoundPlayer& Sound() { return m_sound; }
    StatusBarTicker& Ticker() { return *m_ticker; }
    const std::vector<RoomItem>& Rooms() const { return m_rooms; }

    MainController& Controller() { return *m_controller; }
    SkinPanel& Skin() { return *m_skin; }
    BoardView& View() { return *m_boardView; }
    GameSession& Session() { return m_session; }

    // The window's size for the screen's resolution, the menu bar included (the window manager's
    // frame is not).
    QSize ScaledSize() const;

signals:
    void settingsApplied(const Settings& settings, bool initial);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Minimising goes to the tray when the settings ask for it and a tray host runs.
    void changeEvent(QEvent* event) override;

private:
    // The stop key in this window follows the controller's.
    void SetStopShortcut();
    // MainWindowHost
    void StartTimer(TimerId id, int periodMs) override;
    void StopTimer(TimerId id) override;
    void RefreshView() override;
    void PutInFront(bool onTop) override;
    void SetBusy(bool busy) override;
    void SettingsApplied(const Settings& settings, bool initial) override;
    bool OwnWindowOpen() const override;

    // Copies the controller's state into the widgets.
    void Sync();
    void SyncExpanded();
    // After a command: the widgets follow the controller.
    template <class Command>
    void Run(Command command) {
        command();
        Sync();
    }
    void PlaceAtRightEdge();
    // Places the window again once the window manager has framed it, looking every half second for
    // at most `leftMs`. Only while shown: a shown window has its window handle.
    void PlaceOnceFramed(int leftMs);
    void BuildMenus();
    // Autoplay waits while `menu` is open.
    void HoldAutoplayWhileOpen(QMenu& menu);
    void CreateTrayIcon();
    // The tray icon and the start-up sound follow the settings just applied.
    void FollowSettings(const Settings& settings, bool initial);
    void OnMinimized();

    GameSession m_session;
    std::unique_ptr<QObject> m_ownWindows;
    std::unique_ptr<Config> m_config;
    std::unique_ptr<MainController> m_controller;
    SkinPanel* m_skin = nullptr;      // owned by the window
    BoardView* m_boardView = nullptr; // owned by the skin
    std::map<TimerId, QTimer*> m_timers;
    QShortcut* m_stopShortcut = nullptr; // the stop key inside this window, owned by it
    PanelState m_shown;                  // what the widgets show
    bool m_shownOnce = false;            // the first show places the window
    bool m_busy = false;

    UrlOpener m_opener;            // rooms and our pages; says on the status line why one did not open
    std::vector<RoomItem> m_rooms; // the Rooms menu, read once at start-up
    SystemTray m_tray;
    TrayStopNotifier m_trayNotices{m_tray};
    SoundPlayer m_sound;
    StatusBarTicker* m_ticker = nullptr; // owned by the skin
    BugReportOptions m_reportOptions;
    std::unique_ptr<StatisticsWindow> m_statistics;
    bool m_optionsOpen = false; // the tray's Options... while the dialog is open already
};
