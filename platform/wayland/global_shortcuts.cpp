/*
 * Binds one desktop-wide key through the portal's GlobalShortcuts interface and counts how often
 * it is pressed. Bind closes the former session, opens the bus on first use, creates a session
 * and, unless that already brought a trigger, sends a second request to bind the key. The handler
 * set up in Connect counts the presses that belong to the current session when m_context is
 * iterated, and TakeActivations hands the count over. A request that goes unanswered sets
 * m_unanswered, after which Bind gives up at once.
 */
#include "platform/wayland/global_shortcuts.h"

#include "platform/gio_support.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <xkbcommon/xkbcommon.h>

namespace {

constexpr const char* kGlobalShortcuts = "org.freedesktop.portal.GlobalShortcuts";

// The one shortcut this program binds, by the id the portal reports it by.
constexpr const char* kStopId = "stop";
constexpr const char* kStopDescription = "Stop Twinfold Aide's autoplay";

// Binding may show the desktop's dialog, where the user confirms or changes the trigger.
constexpr int kBindTimeoutMs = 60000;
constexpr std::uint32_t kResponseSuccess = 0;

// The shortcut as the portal takes it: its id, its description and the preferred trigger.
GVariant* Shortcuts(const std::string& trigger) {
    // Each g_variant_builder_end returns a floating reference that the container or call it is put
    // into takes over. The result is therefore used up by one request, and Bind builds it anew for
    // the second.
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(kStopDescription));
    g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string(trigger.c_str()));
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
    g_variant_builder_add(&list, "(s@a{sv})", kStopId, g_variant_builder_end(&properties));
    return g_variant_builder_end(&list);
}

} // namespace

GlobalShortcuts::GlobalShortcuts(int callTimeoutMs)
    : m_context(g_main_context_new()), m_callTimeoutMs(callTimeoutMs) {}

GlobalShortcuts::~GlobalShortcuts() {
    // The session is closed first, while the bus is still open to carry the call. The subscription
    // goes next, since its handler holds a bare pointer to this object.
    Release();
    if (!m_bus)
        return;
    if (m_activatedSubscription)
        g_dbus_connection_signal_unsubscribe(m_bus.get(), m_activatedSubscription);
    g_dbus_connection_close_sync(m_bus.get(), nullptr, nullptr);
}

// The letter comes out in lower case because the chord holds that keysym: Ctrl+Alt+S becomes
// "CTRL+ALT+s", and ScrollLock becomes "Scroll_Lock".
std::string GlobalShortcuts::PreferredTrigger(const KeyChord& chord) {
    std::string out;
    const std::pair<unsigned, const char*> order[] = {{KeyChord::kControl, "CTRL"},
                                                      {KeyChord::kAlt, "ALT"},
                                                      {KeyChord::kShift, "SHIFT"},
                                                      {KeyChord::kSuper, "LOGO"}};
    for (const auto& [bit, name] : order)
        if (chord.modifiers & bit)
            out += std::string(name) + "+";
    // The key by its XKB name, as the portal's shortcut syntax has it.
    char name[64] = {};
    // No name for the keysym: the chord's own name for the key is used instead.
    if (xkb_keysym_get_name(chord.keysym, name, sizeof name) <= 0)
        return out + chord.key;
    return out + name;
}

bool GlobalShortcuts::Connect() {
    // The bus is tried once per object. A failure is remembered too, so later binds do not repeat
    // it.
    if (m_triedBus)
        return m_bus != nullptr;
    m_triedBus = true;
    std::unique_ptr<gchar, decltype(&g_free)> address(
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr), g_free);
    if (!address)
        return false;
    m_bus.reset(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
    if (!m_bus)
        return false;
    g_dbus_connection_set_exit_on_close(m_bus.get(), FALSE);
    // Activations of every session come on one signal; each names its session.
    g_main_context_push_thread_default(m_context.get());
    // Made with m_context as the thread's default, so the handler runs where that context is
    // iterated and m_activations needs no lock. It is in place before the first session exists, so
    // no press is missed between binding and subscribing.
    m_activatedSubscription = g_dbus_connection_signal_subscribe(
        m_bus.get(), nullptr, kGlobalShortcuts, "Activated", kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) {
            auto& self = *static_cast<GlobalShortcuts*>(data);
            // g_variant_get requires the value to match its format string, so a signal of another
            // shape is dropped first.
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})")))
                return;
            const gchar* session = nullptr;
            const gchar* id = nullptr;
            // The & forms borrow the strings from `parameters`, so they last only as long as this
            // handler; the two nulls skip the timestamp and the options.
            g_variant_get(parameters, "(&o&sta{sv})", &session, &id, nullptr, nullptr);
            // After Release m_session is empty, so a late signal from a closed session is not
            // counted.
            if (!self.m_session.empty() && self.m_session == session && std::strcmp(id, kStopId) == 0)
                ++self.m_activations;
        },
        this, nullptr);
    g_main_context_pop_thread_default(m_context.get());
    return true;
}

GlobalShortcuts::Result GlobalShortcuts::Bind(const KeyChord& chord) {
    // One session at a time: the old key is given up even when binding the new one then fails.
    Release();
    if (m_unanswered || !Connect())
        return Result::Unsupported;
    // The number itself is not used; that the property can be read shows that the portal has this
    // interface.
    Variant version(g_dbus_connection_call_sync(
        m_bus.get(), kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kGlobalShortcuts, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
        m_callTimeoutMs, nullptr, nullptr));
    if (!version)
        return Result::Unsupported;

    const std::string trigger = PreferredTrigger(chord);
    // The process id and a counter keep session names apart: process 4211 names its first session
    // "twinfold4211s1" and its next "twinfold4211s2".
    const std::string sessionToken =
        "twinfold" + std::to_string(::getpid()) + "s" + std::to_string(++m_sessions);
    PortalAnswer created;
    // The shortcuts go along with the session too: KDE's 5.27 backend binds them there, and its
    // BindShortcuts only opens the desktop's settings.
    if (!Ask(
            "CreateSession",
            [&](const char* handle) {
                GVariantBuilder options;
                g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
                g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle));
                g_variant_builder_add(&options, "{sv}", "session_handle_token",
                                      g_variant_new_string(sessionToken.c_str()));
                g_variant_builder_add(&options, "{sv}", "shortcuts", Shortcuts(trigger));
                return g_variant_new("(@a{sv})", g_variant_builder_end(&options));
            },
            m_callTimeoutMs, created))
        return m_unanswered ? Result::Unsupported : Result::Refused;
    const gchar* session = nullptr;
    if (!g_variant_lookup(created.results.get(), "session_handle", "&s", &session))
        return Result::Refused;
    // Copied, because `session` points into the results of `created`. From here on Release has a
    // session to close.
    m_session = session;
    // A trigger already in this answer means the key is bound, and the second request is left out.
    if (ReadTrigger(created.results.get()))
        return Result::Bound;

    PortalAnswer bound;
    // Waits up to a minute, since the user may have to answer; the creation above gets only the
    // ordinary call limit.
    const bool answered = Ask(
        "BindShortcuts",
        [&](const char* handle) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle));
            return g_variant_new("(o@a(sa{sv})s@a{sv})", m_session.c_str(), Shortcuts(trigger), "",
                                 g_variant_builder_end(&options));
        },
        kBindTimeoutMs, bound);
    if (answered && ReadTrigger(bound.results.get()))
        return Result::Bound;
    // Closes the session that was created but got no key, so that nothing half-bound stays behind.
    Release();
    return m_unanswered ? Result::Unsupported : Result::Refused;
}

// Looks for this program's shortcut in a portal answer and keeps the desktop's words for its key.
// An entry with no such words, or empty ones, counts as not bound, since no key would set it off.
bool GlobalShortcuts::ReadTrigger(GVariant* results) {
    Variant list(g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
    if (!list)
        return false;
    for (gsize i = 0; i < g_variant_n_children(list.get()); ++i) {
        const gchar* id = nullptr;
        GVariant* raw = nullptr;
        g_variant_get_child(list.get(), i, "(&s@a{sv})", &id, &raw);
        // Owns the reference that "@a{sv}" handed out. `words` points into it, so the text is
        // copied to m_trigger before this goes out of scope.
        const Variant properties(raw);
        const gchar* words = nullptr;
        if (std::strcmp(id, kStopId) == 0 &&
            g_variant_lookup(properties.get(), "trigger_description", "&s", &words) && *words) {
            m_trigger = words;
            return true;
        }
    }
    return false;
}

void GlobalShortcuts::Release() {
    // Cleared before the early return, so that the trigger and the count are reset even when there
    // is no session to close.
    m_trigger.clear();
    m_activations = 0;
    if (m_session.empty() || !m_bus)
        return;
    // The reply is freed at once and a failure is ignored: the session is forgotten either way.
    Variant(g_dbus_connection_call_sync(m_bus.get(), kPortalName, m_session.c_str(), kPortalSession, "Close",
                                        nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, m_callTimeoutMs, nullptr,
                                        nullptr));
    m_session.clear();
}

int GlobalShortcuts::TakeActivations() {
    // Runs the waiting signal handlers first, so presses that have already arrived are in the
    // count. The exchange sets it back to zero, and each press is reported once.
    IteratePending(m_context.get());
    return std::exchange(m_activations, 0);
}

// The arguments come from a callback because they must carry the token that is made here. The
// counter gives each request its own, "twinfoldkey1" and then "twinfoldkey2", so that answers can
// be told apart.
bool GlobalShortcuts::Ask(const char* method,
                          const std::function<GVariant*(const char* handleToken)>& arguments, int timeoutMs,
                          PortalAnswer& answer) {
    const std::string token = "twinfoldkey" + std::to_string(++m_requests);
    Error error;
    const bool reply = AskPortal(m_bus.get(), m_context.get(), kGlobalShortcuts, method, token,
                                 arguments(token.c_str()), m_callTimeoutMs, timeoutMs, answer, error);
    // A backend that cannot start (KDE's, found by a GNOME session's portal) leaves calls unanswered:
    // each later try would hold the window as long again.
    if ((reply && !answer.arrived) || g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
        m_unanswered = true;
    // True only for an answer that came and granted the request. A refusal also gives false but
    // leaves m_unanswered alone, so a later Bind may try again.
    return reply && answer.arrived && answer.response == kResponseSuccess;
}
