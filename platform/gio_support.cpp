/*
 * Lets D-Bus clients ask the desktop portal and wait for its answers on a GLib main context.
 * AskPortal derives the request's path from the connection's name and the token, subscribes there,
 * makes the blocking call and has IterateUntil run the context until the signal handler marks the
 * answer as arrived.
 */
#include "platform/gio_support.h"

#include <algorithm>

std::string Say(GError* error) {
    if (!error)
        return "no answer";
    // Edits the error's message in place, so the caller's error is changed as well; the returned
    // string is a copy.
    g_dbus_error_strip_remote_error(error);
    return error->message;
}

bool IterateUntil(GMainContext* context, const bool& done, int timeoutMs) {
    bool late = false;
    GSource* timer = g_timeout_source_new(static_cast<guint>(timeoutMs));
    g_source_set_callback(
        timer,
        [](gpointer data) {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &late, nullptr);
    g_source_attach(timer, context);
    // TRUE makes each turn sleep until a source is ready, and the timer ensures that one will be.
    // `done` is a reference that a callback run by the iteration is expected to change.
    while (!done && !late)
        g_main_context_iteration(context, TRUE);
    // The timer holds the address of `late`, so it must be detached before this function returns.
    g_source_destroy(timer);
    g_source_unref(timer);
    return done;
}

void IteratePending(GMainContext* context) {
    while (g_main_context_iteration(context, FALSE)) {
    }
}

std::string SenderPathPart(GDBusConnection* connection) {
    // Adding 1 skips the leading colon: ":1.42" becomes "1_42".
    std::string sender = g_dbus_connection_get_unique_name(connection) + 1;
    std::replace(sender.begin(), sender.end(), '.', '_');
    return sender;
}

std::string PortalRequestPath(GDBusConnection* connection, const std::string& token) {
    return std::string(kPortalPath) + "/request/" + SenderPathPart(connection) + "/" + token;
}

bool AskPortal(GDBusConnection* bus, GMainContext* context, const char* interface, const char* method,
               const std::string& token, GVariant* arguments, int callTimeoutMs, int answerTimeoutMs,
               PortalAnswer& answer, Error& error) {
    const std::string path = PortalRequestPath(bus, token);
    // GDBus delivers a signal on the context that was the thread's default at subscription, so the
    // push must come first, and the pop must match it on the same thread.
    g_main_context_push_thread_default(context);
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, nullptr, kPortalRequest, "Response", path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) {
            auto& a = *static_cast<PortalAnswer*>(data);
            // A signal of another shape is ignored, and the wait goes on until its time limit.
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
                return;
            GVariant* results = nullptr;
            // The @ format hands out a new reference, which `results` then owns.
            g_variant_get(parameters, "(u@a{sv})", &a.response, &results);
            a.results.reset(results);
            a.arrived = true;
        },
        &answer, nullptr);
    GError* raw = nullptr;
    const Variant reply(g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, interface, method,
                                                    arguments, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
                                                    callTimeoutMs, nullptr, &raw));
    error.reset(raw);
    // A Response that came during the call is queued on the context and handled here; after a
    // failed call there is nothing to wait for.
    if (reply)
        IterateUntil(context, answer.arrived, answerTimeoutMs);
    // The handler writes into the caller's `answer`, so the subscription must not outlive this
    // call.
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_main_context_pop_thread_default(context);
    return reply != nullptr;
}
