/*
 * Drives one desktop-portal session over its own D-Bus connection, either a plain screen share or
 * a remote control of the shared monitor. ConnectBus comes first, ReadOffer tells which options
 * the portal takes, and CreateSession yields the object path that the later calls name. The device
 * and source choices go in before Start, which brings back the stream's node; OpenPipeWireRemote
 * then fetches the connection that carries the picture. Requests with a delayed answer go through
 * Ask, input through Notify. Signals that end the session only set flags, and only while the
 * private main context is being run.
 */
#include "platform/wayland/portal_session.h"

#include "platform/gio_support.h"

#include <algorithm>
#include <gio/gunixfdlist.h>
#include <unistd.h>

namespace {

constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";

// A portal call that shows nothing to the user answers at once.
constexpr int kCallTimeoutMs = 10000;
// Input reaches the compositor through the portal; a call still unanswered by then is given up.
constexpr int kInputTimeoutMs = 2000;

// The portals' numbers for what is asked.
constexpr std::uint32_t kKeyboardDevice = 1;
// Device types are bits, so pointer and keyboard together are asked for as 2 | 1 = 3.
constexpr std::uint32_t kPointerDevice = 2;
constexpr std::uint32_t kMonitorSource = 1;
// Cursor modes are bits in what the portal offers, but a session asks for just one of them.
constexpr std::uint32_t kCursorHidden = 1;
// The cursor is left out of the pictures, and its place comes with them.
constexpr std::uint32_t kCursorMetadata = 4;
constexpr std::uint32_t kPersistUntilRevoked = 2;
// The first versions that keep the user's answer for the next start.
constexpr std::uint32_t kPersistentScreenCastVersion = 4;
constexpr std::uint32_t kPersistentRemoteDesktopVersion = 2;
constexpr std::uint32_t kResponseCancelled = 1;
constexpr std::uint32_t kButtonReleased = 0;
constexpr std::uint32_t kButtonPressed = 1;

// unique_ptr skips the deleter for null, so an Object may hold the null that a failed call leaves
// behind.
struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
template <typename T>
using Object = std::unique_ptr<T, ObjectUnref>;

// The new array has a floating reference, which the "@a{sv}" in the callers' g_variant_new takes
// over; nobody has to free it.
GVariant* NoOptions() {
    return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
}

std::uint32_t PortalNumber(PortalSession::CursorMode mode) {
    return mode == PortalSession::CursorMode::Metadata ? kCursorMetadata : kCursorHidden;
}

// Reads one portal property with a blocking call; null means failure, with the reason in
// `problem`. Only the outer "(v)" is checked here, so callers must test the type of the value
// before reading it.
Variant Property(GDBusConnection* bus, const char* interface, const char* name, std::string& problem) {
    GError* raw = nullptr;
    Variant reply(g_dbus_connection_call_sync(bus, kPortalName, kPortalPath,
                                              "org.freedesktop.DBus.Properties", "Get",
                                              g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"),
                                              G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &raw));
    Error error(raw);
    if (!reply) {
        problem = Say(error.get());
        return nullptr;
    }
    // Unpacking "v" gives a new reference to the inner value, which the returned Variant then
    // owns; it stays valid after the reply is released.
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    return Variant(value);
}

// Failure and a value of another type both give 0, so the callers' bit tests and version
// comparisons come out as "not offered".
std::uint32_t UintProperty(GDBusConnection* bus, const char* interface, const char* name) {
    std::string ignored;
    const Variant v = Property(bus, interface, name, ignored);
    return v && g_variant_is_of_type(v.get(), G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(v.get()) : 0;
}

} // namespace

// With a context of its own, the session's signals are not delivered by whatever loop runs the
// default context.
PortalSession::PortalSession() : m_context(g_main_context_new()) {}

// The signal handlers hold pointers to this object's flags, so they are unsubscribed before
// anything else is torn down. Without a bus there can be no subscription or session to end.
PortalSession::~PortalSession() {
    if (!m_bus)
        return;
    if (m_closedSubscription)
        g_dbus_connection_signal_unsubscribe(m_bus.get(), m_closedSubscription);
    if (m_ownerSubscription)
        g_dbus_connection_signal_unsubscribe(m_bus.get(), m_ownerSubscription);
    // Errors are ignored, as nothing is left to do about them, and the short input timeout keeps a
    // silent portal from holding up the destructor for long.
    if (!m_session.empty() && !Closed())
        Variant(g_dbus_connection_call_sync(m_bus.get(), kPortalName, m_session.c_str(), kPortalSession,
                                            "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                            kInputTimeoutMs, nullptr, nullptr));
    g_dbus_connection_close_sync(m_bus.get(), nullptr, nullptr);
}

// A remote session is created and started on the RemoteDesktop interface, although its monitor is
// chosen through ScreenCast.
const char* PortalSession::Interface() const {
    return m_kind == Kind::RemoteDesktop ? kRemoteDesktop : kScreenCast;
}

// Asks the portal to keep the user's answer until the user revokes it, and passes on the last start's.
void PortalSession::AddPersistence(GVariantBuilder& options, const std::string& restoreToken) {
    g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
    // An empty token means there is no earlier answer to pass on, so the option is left out
    // altogether.
    if (!restoreToken.empty())
        g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(restoreToken.c_str()));
}

// The signal handlers are bound to this context, so a session that ended between requests goes
// unnoticed until it is pumped.
void PortalSession::Pump() {
    IteratePending(m_context.get());
}

bool PortalSession::ConnectBus(std::string& problem) {
    GError* raw = nullptr;
    std::unique_ptr<gchar, decltype(&g_free)> address(
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw), g_free);
    Error error(raw);
    if (!address) {
        problem = "No D-Bus session bus is there to reach the desktop portal (" + Say(error.get()) + ").";
        return false;
    }
    // This is a private connection, not the shared one g_bus_get_sync would give, so the
    // destructor may close it without cutting off other users. The message-bus flag makes GDBus
    // register with the bus and get a unique name.
    m_bus.reset(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    // `raw` is still null when it is passed the second time, because a failed address lookup has
    // already returned; GLib requires that.
    error.reset(raw);
    if (!m_bus) {
        problem = "Cannot connect to the D-Bus session bus (" + Say(error.get()) + ").";
        return false;
    }
    // With exit-on-close set, GDBus would end the whole process when the bus connection drops.
    g_dbus_connection_set_exit_on_close(m_bus.get(), FALSE);
    return true;
}

// Only a missing ScreenCast interface is a failure. A missing RemoteDesktop, or one without a
// pointer, still gives an offer for watching, with the reason in `noRemote`.
std::optional<PortalSession::Offer> PortalSession::ReadOffer(std::string& problem) {
    std::string missing;
    const Variant screenCast = Property(m_bus.get(), kScreenCast, "version", missing);
    if (!screenCast) {
        problem = "No desktop portal with screen sharing answers on the session bus (xdg-desktop-portal "
                  "with the GNOME or KDE backend): " +
                  missing + ".";
        return std::nullopt;
    }
    Offer offer;
    // Version 3 gives false, and SelectSources then sends no persistence options; version 4 gives
    // true.
    offer.keepsWatching = g_variant_is_of_type(screenCast.get(), G_VARIANT_TYPE_UINT32) &&
                          g_variant_get_uint32(screenCast.get()) >= kPersistentScreenCastVersion;
    const std::uint32_t cursorModes = UintProperty(m_bus.get(), kScreenCast, "AvailableCursorModes");
    // Metadata wins over hidden: modes 5 give Metadata (5 & 4 = 4), modes 3 give Hidden (3 & 4 =
    // 0, 3 & 1 = 1), and modes 2 give nothing, so SelectSources leaves the cursor mode to the
    // portal.
    offer.cursor = (cursorModes & kCursorMetadata) != 0 ? std::optional(CursorMode::Metadata)
                   : (cursorModes & kCursorHidden) != 0 ? std::optional(CursorMode::Hidden)
                                                        : std::nullopt;
    missing.clear();
    if (!Property(m_bus.get(), kRemoteDesktop, "version", missing)) {
        offer.noRemote = "The desktop portal offers no remote control (" + missing + ").";
        return offer;
    }
    offer.keepsRemote =
        UintProperty(m_bus.get(), kRemoteDesktop, "version") >= kPersistentRemoteDesktopVersion;
    const std::uint32_t devices = UintProperty(m_bus.get(), kRemoteDesktop, "AvailableDeviceTypes");
    // The pointer alone decides whether remote control is offered: devices 2 are enough, while
    // devices 1, a keyboard only, are not.
    offer.remote = (devices & kPointerDevice) != 0;
    if (!offer.remote)
        offer.noRemote = "The desktop portal offers no remote pointer.";
    offer.keyboard = (devices & kKeyboardDevice) != 0;
    return offer;
}

bool PortalSession::CreateSession(Kind kind, std::string& problem) {
    // Set before the request, because Interface() picks the portal interface by it and Ask chooses
    // its words for a declined dialog by it.
    m_kind = kind;
    PortalAnswer created;
    // Process 4321 sends "twinfold4321". The portal makes the token part of the session's object
    // path, so it may hold only letters, digits and underscores.
    const std::string sessionToken = "twinfold" + std::to_string(::getpid());
    if (!Ask(
            Interface(), "CreateSession",
            [&](const char* handle) {
                return g_variant_new_parsed("({'handle_token': <%s>, 'session_handle_token': <%s>},)", handle,
                                            sessionToken.c_str());
            },
            kCallTimeoutMs, created, problem))
        return false;
    const gchar* sessionPath = nullptr;
    if (!g_variant_lookup(created.results.get(), "session_handle", "&s", &sessionPath)) {
        problem = "The desktop portal made no session.";
        return false;
    }
    // "&s" only lent a pointer into the answer's results, which go away with `created`, so the
    // path is copied here.
    m_session = sessionPath;
    // GDBus delivers a subscription's signals in the context that is the thread's default at the
    // moment of subscribing. Both subscriptions must therefore lie between this push and the pop
    // below.
    g_main_context_push_thread_default(m_context.get());
    // The session path is the filter, so another session's Closed signal does not set the flag.
    // The handler writes straight to `m_closed`, so this object must not move while subscribed.
    m_closedSubscription = g_dbus_connection_signal_subscribe(
        m_bus.get(), nullptr, kPortalSession, "Closed", m_session.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           gpointer data) { *static_cast<std::atomic<bool>*>(data) = true; },
        &m_closed, nullptr);
    // The session lives in the portal's process: when that leaves the bus, the session is gone with it,
    // though no Closed signal says so, and a portal started again knows nothing of it.
    m_ownerSubscription = g_dbus_connection_signal_subscribe(
        m_bus.get(), "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", kPortalName, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) {
            // The signal carries the name, the old owner and the new owner. An empty new owner
            // means the portal has left the bus; a portal that merely appears has a filled one and
            // changes nothing.
            const gchar* newOwner = nullptr;
            g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &newOwner);
            if (!newOwner || !*newOwner)
                *static_cast<std::atomic<bool>*>(data) = true;
        },
        &m_portalLeftBus, nullptr);
    g_main_context_pop_thread_default(m_context.get());
    return true;
}

// Success means only that the request was accepted; which devices the user really allows is known
// after Start. The types are 3 with a keyboard on offer and 2 without.
bool PortalSession::SelectDevices(const Offer& offer, const std::string& restoreToken, std::string& problem) {
    const std::uint32_t types = kPointerDevice | (offer.keyboard ? kKeyboardDevice : 0);
    PortalAnswer selected;
    return Ask(
        kRemoteDesktop, "SelectDevices",
        [&](const char* handle) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle));
            g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(types));
            if (offer.keepsRemote)
                AddPersistence(options, restoreToken);
            return g_variant_new("(o@a{sv})", m_session.c_str(), g_variant_builder_end(&options));
        },
        kCallTimeoutMs, selected, problem);
}

// Serves both kinds of session, since a remote one also needs a monitor: pointer positions are
// given relative to its stream.
bool PortalSession::SelectSources(const Offer& offer, const std::string& restoreToken, std::string& problem) {
    PortalAnswer selected;
    return Ask(
        kScreenCast, "SelectSources",
        [&](const char* handle) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle));
            g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kMonitorSource));
            // One monitor at most, which fits Start reading only the first stream.
            g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
            if (offer.cursor)
                g_variant_builder_add(&options, "{sv}", "cursor_mode",
                                      g_variant_new_uint32(PortalNumber(*offer.cursor)));
            // A remote session keeps its answer through SelectDevices; the portal ignores it here.
            if (m_kind == Kind::ScreenCast && offer.keepsWatching)
                AddPersistence(options, restoreToken);
            return g_variant_new("(o@a{sv})", m_session.c_str(), g_variant_builder_end(&options));
        },
        kCallTimeoutMs, selected, problem);
}

// The caller sets the wait, because the answer may depend on a user reading a dialog; the requests
// that show nothing use the fixed call timeout.
std::optional<PortalSession::Share> PortalSession::Start(std::string& problem, int timeoutMs) {
    PortalAnswer started;
    if (!Ask(
            Interface(), "Start",
            [&](const char* handle) {
                return g_variant_new_parsed("(%o, '', {'handle_token': <%s>})", m_session.c_str(), handle);
            },
            timeoutMs, started, problem))
        return std::nullopt;
    // Stays 0 when the answer names no devices, which a remote session then treats as a refusal. A
    // grant of 1, keyboard only, fails as well (1 & 2 = 0), while 3 passes.
    std::uint32_t granted = 0;
    g_variant_lookup(started.results.get(), "devices", "u", &granted);
    if (m_kind == Kind::RemoteDesktop && (granted & kPointerDevice) == 0) {
        problem = "The desktop's dialog shared the screen but did not allow remote interaction, which "
                  "Twinfold Aide needs to click.";
        return std::nullopt;
    }
    // The lookup gives null for a value of another type too, so a malformed list ends up as "no
    // monitor" instead of being unpacked.
    Variant streams(g_variant_lookup_value(started.results.get(), "streams", G_VARIANT_TYPE("a(ua{sv})")));
    if (!streams || g_variant_n_children(streams.get()) == 0) {
        problem = "The desktop's dialog shared no monitor.";
        return std::nullopt;
    }
    Variant first(g_variant_get_child_value(streams.get(), 0));
    Variant properties;
    {
        // "@a{sv}" hands out a new reference, passed to `properties` at once so that it is
        // released. The node goes into the member because later pointer motions must name the
        // stream.
        GVariant* p = nullptr;
        g_variant_get(first.get(), "(u@a{sv})", &m_node, &p);
        properties.reset(p);
    }
    Share share;
    share.node = m_node;
    // The size is optional in the answer; without it `share.size` keeps its initial value, which
    // callers must be ready for.
    gint32 width = 0, height = 0;
    if (g_variant_lookup(properties.get(), "size", "(ii)", &width, &height))
        share.size = {width, height};
    // A restore token is good for one use, so the one returned here has to replace the token that
    // was sent. It stays empty when the portal keeps no answer.
    const gchar* token = nullptr;
    if (g_variant_lookup(started.results.get(), "restore_token", "&s", &token))
        share.restoreToken = token;
    return share;
}

// The portal replies to this call directly, without a separate response signal, so it does not go
// through Ask. Returns -1 on failure; otherwise the caller owns the descriptor and must see that
// it is closed.
int PortalSession::OpenPipeWireRemote(std::string& problem) {
    GError* raw = nullptr;
    GUnixFDList* rawFds = nullptr;
    Variant opened(g_dbus_connection_call_with_unix_fd_list_sync(
        m_bus.get(), kPortalName, kPortalPath, kScreenCast, "OpenPipeWireRemote",
        g_variant_new("(o@a{sv})", m_session.c_str(), NoOptions()), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &rawFds, nullptr, &raw));
    Object<GUnixFDList> fds(rawFds);
    Error error(raw);
    gint32 handle = -1;
    if (opened)
        g_variant_get(opened.get(), "(h)", &handle);
    // The reply's handle is an index into the descriptor list, not a descriptor.
    // g_unix_fd_list_get duplicates the entry, so the result outlives `fds`.
    const int fd = opened && fds ? g_unix_fd_list_get(fds.get(), handle, nullptr) : -1;
    if (fd < 0)
        problem = "The desktop portal gave no PipeWire connection (" + Say(error.get()) + ").";
    return fd;
}

// Sends one request and waits for its answer. True means the portal replied, the answer arrived
// and its response was 0; in every other case `problem` gets one sentence.
bool PortalSession::Ask(const char* interface, const char* method,
                        const std::function<GVariant*(const char* handleToken)>& arguments, int timeoutMs,
                        PortalAnswer& answer, std::string& problem) {
    // The counter gives each request its own token ("twinfold1", "twinfold2"), which keeps the
    // answers apart. The same token must go into the arguments and to AskPortal, or the answer
    // could not be matched to the call.
    const std::string token = "twinfold" + std::to_string(++m_requests);
    Error error;
    const bool reply = AskPortal(m_bus.get(), m_context.get(), interface, method, token,
                                 arguments(token.c_str()), kCallTimeoutMs, timeoutMs, answer, error);
    if (!reply)
        problem = std::string("The desktop portal refused ") + method + ": " + Say(error.get()) + ".";
    else if (!answer.arrived)
        problem = std::string("The desktop portal did not answer ") + method + " in time.";
    else if (answer.response == kResponseCancelled)
        problem = m_kind == Kind::RemoteDesktop
                      ? "Remote interaction was declined in the desktop's dialog; autoplay needs it to click."
                      : "The screen share was declined in the desktop's dialog.";
    else if (answer.response != 0)
        problem = std::string("The desktop portal could not complete ") + method + ".";
    // `results` may be read only after true. A response of 1 is the user's refusal and any other
    // non-zero one a failure in the portal, and both end up false here.
    return reply && answer.arrived && answer.response == 0;
}

// Input calls wait for the portal's reply, so that a click is in before the next picture is read. A
// call the portal refuses or leaves unanswered ends the session: the clicks would go nowhere.
void PortalSession::Notify(const char* method, GVariant* arguments) {
    if (Closed() || m_kind != Kind::RemoteDesktop || m_session.empty()) {
        // The arguments arrive with a floating reference that the D-Bus call would have taken
        // over. As no call is made, sinking and dropping it here is what frees them.
        g_variant_unref(g_variant_ref_sink(arguments));
        return;
    }
    GError* raw = nullptr;
    const Variant reply(g_dbus_connection_call_sync(m_bus.get(), kPortalName, kPortalPath, kRemoteDesktop,
                                                    method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                    kInputTimeoutMs, nullptr, &raw));
    const Error error(raw);
    if (!reply)
        m_portalGone = true;
}

// The coordinates belong to the stream `m_node`, not to the whole desktop, so Start must have
// succeeded before.
void PortalSession::NotifyPointerMotionAbsolute(double x, double y) {
    Notify("NotifyPointerMotionAbsolute",
           g_variant_new("(o@a{sv}udd)", m_session.c_str(), NoOptions(), m_node, x, y));
}

// `button` is a Linux input event code, such as 272 for the left button. The portal's signature
// wants it signed, hence the cast; a click takes two calls, one with true and one with false.
void PortalSession::NotifyPointerButton(std::uint32_t button, bool pressed) {
    Notify("NotifyPointerButton",
           g_variant_new("(o@a{sv}iu)", m_session.c_str(), NoOptions(), static_cast<gint32>(button),
                         pressed ? kButtonPressed : kButtonReleased));
}

// Takes a key's Linux input event code, not a character, so what it types depends on the
// compositor's keyboard layout.
void PortalSession::NotifyKeyboardKeycode(std::uint32_t key, bool pressed) {
    Notify("NotifyKeyboardKeycode",
           g_variant_new("(o@a{sv}iu)", m_session.c_str(), NoOptions(), static_cast<gint32>(key),
                         pressed ? kButtonPressed : kButtonReleased));
}
