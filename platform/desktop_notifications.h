#pragma once

#include <memory>
#include <string>

class SessionBus;

// Desktop notifications through org.freedesktop.Notifications, the service every desktop's
// notification bubbles answer on. The bus is reached at the first notification, so that a program
// that never sends one never connects, and a service that starts later is still found.
//
// One caller at a time.
class DesktopNotifications {
public:
    DesktopNotifications();
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Shows one notification. False, with one sentence in `problem`, where no notification service
    // answers.
    bool Send(const std::string& summary, const std::string& body, std::string& problem);

private:
    std::unique_ptr<SessionBus> m_bus;
};
