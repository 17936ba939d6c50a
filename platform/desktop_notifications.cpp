/*
 * Sends notification bubbles over the session bus. Send connects on first use, packs the texts and
 * a hints dictionary into one Notify call and judges success by whether a reply came within the
 * time limit.
 */
#include "platform/desktop_notifications.h"

#include "platform/session_bus.h"

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kApplication = "Twinfold Aide";
constexpr const char* kIcon = "twinfold-aide";
constexpr const char* kDesktopEntry = "twinfold-aide";
// The service's own time-out for the bubble.
constexpr gint32 kServerDefaultTimeout = -1;
constexpr int kCallTimeoutMs = 2000;

} // namespace

// Defined here because the header only forward-declares SessionBus, and the unique_ptr needs the
// complete type to destroy it.
DesktopNotifications::DesktopNotifications() = default;
DesktopNotifications::~DesktopNotifications() = default;

bool DesktopNotifications::Send(const std::string& summary, const std::string& body, std::string& problem) {
    // A failed connect leaves m_bus empty, so the next Send tries again.
    if (!m_bus && !(m_bus = SessionBus::Connect(problem)))
        return false;
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
    // Lets the desktop show the program's name and icon from its desktop file, and group its bubbles.
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kDesktopEntry));
    std::string why;
    // The 0u asks for a new bubble instead of replacing an earlier one. The a{sv} format consumes
    // the builder, so `hints` needs no clearing afterwards.
    const BusValue reply =
        m_bus->Call(kName, kPath, kName, "Notify",
                    g_variant_new("(susss@asa{sv}i)", kApplication, 0u, kIcon, summary.c_str(), body.c_str(),
                                  g_variant_new_strv(nullptr, 0), &hints, kServerDefaultTimeout),
                    G_VARIANT_TYPE("(u)"), kCallTimeoutMs, why);
    if (!reply) {
        problem = "No desktop notification could be shown (" + why + ").";
        return false;
    }
    return true;
}
