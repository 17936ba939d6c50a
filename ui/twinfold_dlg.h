#pragma once

#include "board/game_session.h"
#include "board/twinfold_board.h"
#include "settings/config.h"
#include "ui/main_controller.h"

#include <QMainWindow>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

class CBoardView;
class CSkinDialog;

// The main window: the skinned client area with the board view, the four buttons and the status
// line, under a menu bar that starts empty. It owns the board and its game session, and forwards its
// buttons and timers to the controller, which decides; the window only shows the controller's state.
//
// Hooks for the parts hung on it later: MenuBar() for the menus, Skin().SetTickerStrip() for the news
// ticker, the settingsApplied signal (with `initial` at start-up) for the tray icon and the start-up
// sound, and ApplySettings(false) after the options dialog changed GetSettings().
class CTwinfoldDlg : public QMainWindow, private MainWindowHost {
    Q_OBJECT

public:
    // Uses the settings file beside the program unless `config` names another.
    explicit CTwinfoldDlg(MainController::Options options = {}, std::unique_ptr<CConfig> config = nullptr,
                          QWidget* parent = nullptr);
    ~CTwinfoldDlg() override;

    // Applies the controller's settings to the window and the board; `initial` at start-up.
    void ApplySettings(bool initial);
    const Settings& GetSettings() const { return m_controller->GetSettings(); }
    void SetSettings(const Settings& settings) { m_controller->SetSettings(settings); }

    // A sentence that holds the status line for a few seconds (MainController::ShowNotice).
    void ShowNotice(const std::string& text);

    MainController& Controller() { return *m_controller; }
    CSkinDialog& Skin() { return *m_skin; }
    CBoardView& View() { return *m_boardView; }
    CTwinfoldBoard& Board() { return m_board; }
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

private:
    // MainWindowHost
    void SetTimer(TimerId id, int periodMs) override;
    void KillTimer(TimerId id) override;
    void RefreshView() override;
    void PutInFront(bool onTop) override;
    void SetBusy(bool busy) override;
    void SettingsApplied(const Settings& settings, bool initial) override;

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

    CTwinfoldBoard m_board;
    GameSession m_session;
    std::unique_ptr<CConfig> m_config;
    std::unique_ptr<MainController> m_controller;
    CSkinDialog* m_skin = nullptr;     // owned by the window
    CBoardView* m_boardView = nullptr; // owned by the skin
    std::map<TimerId, QTimer*> m_timers;
    PanelState m_shown;       // what the widgets show
    bool m_shownOnce = false; // the first show places the window
    bool m_busy = false;
};
