#pragma once

#include "platform/idle_inhibitor.h"

#include <cstdint>
#include <memory>
#include <string>

class SessionBus;

// The services that can keep the screen awake, as the start-up choice found them on the session bus.
enum class InhibitRoute {
    None,        // nothing on the bus would keep the screen awake
    Portal,      // the desktop portal's Inhibit, with a screen saver or session manager behind it
    ScreenSaver, // org.freedesktop.ScreenSaver itself
};

// The idle inhibit of the desktop's session bus.
//
// One caller at a time.
class BusIdleInhibitor final : public IdleInhibitor {
public:
    // The choice made at start-up: on a Wayland desktop the portal first, elsewhere the screen saver
    // first, each only where something on the bus really inhibits. A portal whose backend answers
    // success with nothing behind it (GTK's, without a screen saver or a session manager) is not
    // taken. Never fails: without a bus or a service, the inhibitor holds nothing and says why.
    static std::unique_ptr<BusIdleInhibitor> Open(bool preferPortal);
    ~BusIdleInhibitor() override;

    bool Hold() override;
    void Release() override;
    bool Holding() override;
    std::string Words() const override;
    InhibitRoute Route() const { return m_route; }

    // For Open, with what it found: the bus (nullptr for the route None) and the words for it.
    struct Made {};
    BusIdleInhibitor(Made, std::unique_ptr<SessionBus> bus, InhibitRoute route, std::string words);

private:
    std::unique_ptr<SessionBus> m_bus;
    InhibitRoute m_route = InhibitRoute::None;
    std::string m_words;
    std::string m_problem;      // why the last hold failed, or empty
    std::uint32_t m_cookie = 0; // the screen saver's, while held
    std::string m_request;      // the portal's request object, while held
    unsigned m_responses = 0;   // the subscription to that request's answer
    bool m_refused = false;     // the portal answered the request with a refusal
    int m_requests = 0;         // names each request uniquely on this connection
};
