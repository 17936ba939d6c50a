/*
 * Runs blocking method calls and signal subscriptions over a private D-Bus connection. Connect
 * finds the bus address, makes a main context and opens the connection under it; HasOwner and
 * UintProperty are both built on Call. Signals wait in that context until Pump runs their handlers
 * on the calling thread, so a caller that subscribes must also pump.
 */
#include "platform/session_bus.h"

#include "platform/gio_support.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// Bounds the short questions of HasOwner and UintProperty; other callers of Call give their own
// limit.
constexpr int kOwnerTimeoutMs = 2000;

// The session bus's address: the variable's, else the user's bus socket where systemd made one. Never
// GIO's last resort, dbus-launch, which would start a bus of its own for an X display and leave it
// running after the program.
std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        // A path that is missing or is not a socket counts as no bus, so the caller gets the plain
        // sentence about that instead of a connection error.
        struct stat info {};
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            return "unix:path=" + socket;
    }
    return {};
}

} // namespace

std::unique_ptr<SessionBus> SessionBus::Connect(std::string& problem) {
    const std::string address = SessionBusAddress();
    if (address.empty()) {
        problem = "No D-Bus session bus is there (DBUS_SESSION_BUS_ADDRESS is not set).";
        return nullptr;
    }
    GError* raw = nullptr;
    auto bus = std::make_unique<SessionBus>(Made{});
    bus->m_context.reset(g_main_context_new());
    // Made with this context as the thread's default, so that its signals are dispatched by Pump.
    g_main_context_push_thread_default(bus->m_context.get());
    // The message-bus flag makes GIO introduce the connection to the bus daemon, which gives it
    // the unique name that SenderPathPart relies on.
    bus->m_bus.reset(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    g_main_context_pop_thread_default(bus->m_context.get());
    const Error error(raw);
    if (!bus->m_bus) {
        problem = "Cannot connect to the D-Bus session bus (" + Say(error.get()) + ").";
        return nullptr;
    }
    // With this off, a bus that goes away does not end the whole program.
    g_dbus_connection_set_exit_on_close(bus->m_bus.get(), FALSE);
    return bus;
}

SessionBus::~SessionBus() {
    // Empty when Connect failed and drops the half-made object.
    if (m_bus)
        g_dbus_connection_close_sync(m_bus.get(), nullptr, nullptr);
}

bool SessionBus::HasOwner(const char* name) {
    std::string ignored;
    const BusValue reply =
        Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
             g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), kOwnerTimeoutMs, ignored);
    // "(b)" writes a gboolean, which is as wide as an int, so a C++ bool would not do here. It
    // stays FALSE when the call fails: no answer counts as no owner.
    gboolean owned = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

BusValue SessionBus::Call(const char* destination, const char* path, const char* interface,
                          const char* method, GVariant* arguments, const GVariantType* replyType,
                          int timeoutMs, std::string& problem) {
    GError* raw = nullptr;
    // The call takes over `arguments` when it is a floating variant, as g_variant_new returns, so
    // callers do not free it. NO_AUTO_START keeps the bus from launching a service that is not
    // running; the call then fails. A reply of another type than `replyType` is an error as well.
    BusValue reply(g_dbus_connection_call_sync(m_bus.get(), destination, path, interface, method, arguments,
                                               replyType, G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, nullptr,
                                               &raw));
    const Error error(raw);
    if (!reply)
        problem = Say(error.get());
    return reply;
}

std::optional<std::uint32_t> SessionBus::UintProperty(const char* destination, const char* path,
                                                      const char* interface, const char* name) {
    std::string ignored;
    const BusValue reply =
        Call(destination, path, "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"), kOwnerTimeoutMs, ignored);
    if (!reply)
        return std::nullopt;
    // Get wraps the property in a variant. Unpacking "(v)" hands out a new reference, which
    // `value` then owns.
    GVariant* raw = nullptr;
    g_variant_get(reply.get(), "(v)", &raw);
    const BusValue value(raw);
    // g_variant_get_uint32 may be used only on a value of type u, so a property of another type is
    // reported as absent.
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32))
        return std::nullopt;
    return g_variant_get_uint32(value.get());
}

guint SessionBus::Subscribe(const char* interface, const char* signal, const char* path,
                            GDBusSignalCallback received, gpointer data) {
    // GIO delivers a signal to the context that was the thread's default when the subscription was
    // made. Without this push the handler would go to another context, and Pump would not run it.
    g_main_context_push_thread_default(m_context.get());
    const guint subscription =
        g_dbus_connection_signal_subscribe(m_bus.get(), nullptr, interface, signal, path, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, received, data, nullptr);
    g_main_context_pop_thread_default(m_context.get());
    return subscription;
}

void SessionBus::Unsubscribe(guint subscription) {
    // Zero is what a failed Subscribe returns, so it can be passed here without a check.
    if (subscription)
        g_dbus_connection_signal_unsubscribe(m_bus.get(), subscription);
    Pump(); // the subscription's last references go with its pending dispatches
}

void SessionBus::Pump() {
    IteratePending(m_context.get());
}

std::string SessionBus::SenderPathPart() const {
    // The leading :: reaches the free function, which this method's own name hides.
    return ::SenderPathPart(m_bus.get());
}
