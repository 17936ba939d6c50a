#pragma once

#include "engine/stop_notice.h"

#include <QObject>
#include <QSystemTrayIcon>
#include <memory>
#include <string>

class QAction;
class QMenu;

// The icon in the desktop's system tray while the window is minimised there: tooltip "Twinfold Aide",
// a menu Restore (the default, in bold) / Options... / Statistics... / Exit, and a double click that
// restores. It only says what the user chose; the main window decides what that means.
class SystemTray : public QObject {
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;

    // Makes the icon with its menu and shows it. False, and the icon stays unused, when no tray host
    // runs on the desktop.
    bool Create(const QString& tip, const QIcon& icon);
    // Removes the icon; it can be shown again. Nothing happens when it is not shown.
    void HideIcon();
    // Shows the icon again after HideIcon, if a tray host runs now. Nothing happens otherwise.
    void ShowIcon();

    // Shows a message by the icon, as the tray host shows them (a balloon, or the desktop's own
    // notification). False, and nothing shown, while the icon is not shown.
    bool ShowMessage(const std::string& title, const std::string& body);

    // The icon is made and a tray host runs now (one may come or go while the program runs).
    bool IsEnabled() const;
    bool IsShown() const;
    QMenu* Menu() const { return m_menu.get(); }
    QSystemTrayIcon* Icon() const { return m_icon.get(); }

signals:
    void restoreRequested();
    void optionsRequested();
    void statisticsRequested();
    void exitRequested();

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QAction* m_restore = nullptr;
    bool m_hidden = false;
};

// Stop notices by the tray icon while it is shown (the window is minimised there, and the icon is
// where the user looks for the program), otherwise through the desktop's own notifier, when one is
// given.
class TrayStopNotifier final : public StopNotifier {
public:
    explicit TrayStopNotifier(SystemTray& tray) : m_tray(tray) {}
    // `desktop` outlives this notifier; nullptr for none.
    void SetDesktopNotifier(StopNotifier* desktop) { m_desktop = desktop; }
    bool Notify(const StopNotice& notice, std::string& problem) override;

private:
    SystemTray& m_tray;
    StopNotifier* m_desktop = nullptr;
};

// What minimising does with the "Minimize to tray" option and the desktop's tray.
enum class MinimizeTo {
    Taskbar,       // the option is off
    Tray,          // hide the window, show the icon
    TaskbarNoTray, // the option is on but no tray host runs: minimise as usual and say why
};
MinimizeTo DecideMinimize(bool minimizeToTray, bool trayAvailable);

// The status line's sentence for MinimizeTo::TaskbarNoTray.
const std::string& NoTrayRefusal();
