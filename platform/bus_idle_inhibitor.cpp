#include "platform/bus_idle_inhibitor.h"

#include "platform/gio_support.h"
#include "platform/session_bus.h"

#include <array>

namespace {

constexpr const char* kInhibitPortal = "org.freedesktop.portal.Inhibit";
constexpr const char* kScreenSaverName = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";

// What the portal's backends hand an inhibit on to: GTK's to GNOME's session manager or a screen saver,
// KDE's to its power management and screen saver. With none of them on the bus the backend's success
// means nothing.
constexpr std::array kInhibitBackers = {kScreenSaverName, "org.gnome.SessionManager",
                                        "org.kde.Solid.PowerManagement"};

// The portal's flag for "the session going idle".
constexpr std::uint32_t kInhibitIdle = 8;
constexpr std::uint32_t kResponseSuccess = 0;
// Either service answers at once; a start of autoplay waits no longer for it.
constexpr int kCallTimeoutMs = 2000;

constexpr const char* kApplication = "Twinfold Aide";
constexpr const char* kReason = "Autoplay is playing the game unattended";

bool AnyBacker(SessionBus& bus) {
    for (const char* name : kInhibitBackers)
        if (bus.HasOwner(name))
            return true;
    return false;
}

} // namespace

std::unique_ptr<BusIdleInhibitor> BusIdleInhibitor::Open(bool preferPortal) {
    std::string problem;
    std::unique_ptr<SessionBus> bus = SessionBus::Connect(problem);
    if (!bus)
        return std::make_unique<BusIdleInhibitor>(Made{}, nullptr, InhibitRoute::None,
                                                  "nothing keeps the screen awake: " + problem);
    const bool portal = bus->UintProperty(kPortalName, kPortalPath, kInhibitPortal, "version").has_value();
    const bool backed = AnyBacker(*bus);
    const bool screenSaver = bus->HasOwner(kScreenSaverName);
    const std::array order = preferPortal ? std::array{InhibitRoute::Portal, InhibitRoute::ScreenSaver}
                                          : std::array{InhibitRoute::ScreenSaver, InhibitRoute::Portal};
    for (const InhibitRoute route : order) {
        if (route == InhibitRoute::Portal && portal && backed)
            return std::make_unique<BusIdleInhibitor>(Made{}, std::move(bus), route,
                                                      "the desktop portal keeps the screen awake");
        if (route == InhibitRoute::ScreenSaver && screenSaver)
            return std::make_unique<BusIdleInhibitor>(Made{}, std::move(bus), route,
                                                      "the screen saver keeps the screen awake");
    }
    return std::make_unique<BusIdleInhibitor>(
        Made{}, nullptr, InhibitRoute::None,
        portal ? "nothing keeps the screen awake: the desktop portal takes an inhibit, but no screen saver "
                 "or session manager is on the session bus to keep it"
               : "nothing keeps the screen awake: no screen saver on the session bus takes an inhibit");
}

BusIdleInhibitor::BusIdleInhibitor(Made, std::unique_ptr<SessionBus> bus, InhibitRoute route,
                                   std::string words)
    : m_bus(std::move(bus)), m_route(route), m_words(std::move(words)) {}

BusIdleInhibitor::~BusIdleInhibitor() {
    Release();
}

bool BusIdleInhibitor::Holding() {
    if (m_bus)
        m_bus->Pump();
    if (m_refused && !m_request.empty()) {
        m_bus->Unsubscribe(m_responses);
        m_responses = 0;
        m_request.clear();
        m_problem = "the desktop portal refused to keep the screen awake";
    }
    return m_cookie != 0 || !m_request.empty();
}

bool BusIdleInhibitor::Hold() {
    if (m_route == InhibitRoute::None || Holding())
        return Holding();
    m_problem.clear();
    std::string problem;
    if (m_route == InhibitRoute::ScreenSaver) {
        const BusValue reply = m_bus->Call(kScreenSaverName, kScreenSaverPath, kScreenSaverName, "Inhibit",
                                           g_variant_new("(ss)", kApplication, kReason),
                                           G_VARIANT_TYPE("(u)"), kCallTimeoutMs, problem);
        if (reply)
            g_variant_get(reply.get(), "(u)", &m_cookie);
        if (!reply || m_cookie == 0)
            m_problem = "the screen saver did not take the inhibit (" + problem + ")";
        return m_cookie != 0;
    }
    // The backend may have lost what it hands the inhibit to since start-up, and would still answer
    // success.
    if (!AnyBacker(*m_bus)) {
        m_problem = "no screen saver or session manager is on the session bus to keep the screen awake";
        return false;
    }
    // A refusal comes as the request's Response (success sends none), followed before the call so that
    // none is missed. Followed on any path and matched with the handle the call returns (known before
    // any signal is dispatched), so that a portal that names its request otherwise is still heard.
    const std::string token = "twinfold_awake" + std::to_string(++m_requests);
    m_refused = false;
    m_responses = m_bus->Subscribe(
        kPortalRequest, "Response", nullptr,
        [](GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
           GVariant* parameters, gpointer data) {
            auto& self = *static_cast<BusIdleInhibitor*>(data);
            std::uint32_t response = 0;
            g_variant_get(parameters, "(u@a{sv})", &response, nullptr);
            if (path == self.m_request && response != kResponseSuccess)
                self.m_refused = true;
        },
        this);
    const BusValue reply =
        m_bus->Call(kPortalName, kPortalPath, kInhibitPortal, "Inhibit",
                    g_variant_new_parsed("('', %u, {'handle_token': <%s>, 'reason': <%s>})", kInhibitIdle,
                                         token.c_str(), kReason),
                    G_VARIANT_TYPE("(o)"), kCallTimeoutMs, problem);
    if (!reply) {
        m_bus->Unsubscribe(m_responses);
        m_responses = 0;
        m_problem = "the desktop portal did not take the inhibit (" + problem + ")";
        return false;
    }
    const gchar* handle = nullptr;
    g_variant_get(reply.get(), "(&o)", &handle);
    m_request = handle;
    return Holding();
}

void BusIdleInhibitor::Release() {
    if (!m_bus)
        return;
    std::string ignored;
    if (m_cookie != 0)
        m_bus->Call(kScreenSaverName, kScreenSaverPath, kScreenSaverName, "UnInhibit",
                    g_variant_new("(u)", m_cookie), nullptr, kCallTimeoutMs, ignored);
    m_cookie = 0;
    if (!m_request.empty())
        m_bus->Call(kPortalName, m_request.c_str(), kPortalRequest, "Close", nullptr, nullptr, kCallTimeoutMs,
                    ignored);
    m_request.clear();
    if (m_responses)
        m_bus->Unsubscribe(m_responses);
    m_responses = 0;
}

std::string BusIdleInhibitor::Words() const {
    return m_problem.empty() ? m_words : m_words + ", but " + m_problem;
}
