/*
 * Keeps one tray icon with its menu, turns the user's choices into signals and sends stop notices
 * to the icon first. Create builds menu and icon and has to come first: until then hiding, showing
 * and messages do nothing. HideIcon, ShowIcon and IsShown share m_hidden, which tells an icon put
 * away from one on show.
 */
#include "ui/system_tray.h"

#include <QAction>
#include <QMenu>

SystemTray::SystemTray(QObject* parent) : QObject(parent) {}

SystemTray::~SystemTray() {
    if (m_icon)
        m_icon->hide();
}

bool SystemTray::Create(const QString& tip, const QIcon& icon) {
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName("trayMenu");
    m_restore = m_menu->addAction("&Restore", this, &SystemTray::restoreRequested);
    m_menu->setDefaultAction(m_restore);
    m_menu->addSeparator();
    m_menu->addAction("&Options...", this, &SystemTray::optionsRequested);
    m_menu->addAction("&Statistics...", this, &SystemTray::statisticsRequested);
    m_menu->addSeparator();
    m_menu->addAction("&Exit", this, &SystemTray::exitRequested);

    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(tip);
    // The icon only borrows the menu. m_menu is declared before m_icon, so the icon is destroyed
    // first and never holds a dead menu.
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, &SystemTray::OnActivated);

    const bool enabled = IsEnabled();
    // Without a tray host the icon counts as hidden, so a later ShowIcon can still bring it up.
    m_hidden = !enabled;
    if (enabled)
        m_icon->show();
    return enabled;
}

void SystemTray::HideIcon() {
    if (!m_icon || m_hidden)
        return;
    m_icon->hide();
    m_hidden = true;
}

void SystemTray::ShowIcon() {
    if (!m_icon || !m_hidden)
        return;
    // m_hidden stays true here, so the next call tries again.
    if (!IsEnabled())
        return;
    m_icon->show();
    m_hidden = false;
}

bool SystemTray::ShowMessage(const std::string& title, const std::string& body) {
    if (!IsShown())
        return false;
    m_icon->showMessage(QString::fromStdString(title), QString::fromStdString(body),
                        QSystemTrayIcon::Information);
    return true;
}

bool TrayStopNotifier::Notify(const StopNotice& notice, std::string& problem) {
    if (m_tray.ShowMessage(notice.summary, notice.body))
        return true;
    // `problem` is written here only when there is no second notifier; otherwise that one reports
    // its own failure.
    if (!m_desktop) {
        problem = "No desktop notification could be shown (no tray icon and no notification service).";
        return false;
    }
    return m_desktop->Notify(notice, problem);
}

bool SystemTray::IsEnabled() const {
    return m_icon && QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTray::IsShown() const {
    return m_icon && !m_hidden && m_icon->isVisible();
}

void SystemTray::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    // The right click's menu is the icon's context menu, which Qt opens at the pointer by itself.
    if (reason == QSystemTrayIcon::DoubleClick)
        emit restoreRequested();
}

MinimizeTo DecideMinimize(bool minimizeToTray, bool trayAvailable) {
    // The option is tested first: (false, false) gives Taskbar, not TaskbarNoTray, so no refusal
    // is due.
    if (!minimizeToTray)
        return MinimizeTo::Taskbar;
    return trayAvailable ? MinimizeTo::Tray : MinimizeTo::TaskbarNoTray;
}

const std::string& NoTrayRefusal() {
    static const std::string s_text =
        "No system tray runs on this desktop: minimised to the taskbar instead.";
    return s_text;
}
