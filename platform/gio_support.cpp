#include "platform/gio_support.h"

#include <algorithm>

std::string Say(GError* error) {
    if (!error)
        return "no answer";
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
    while (!done && !late)
        g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    return done;
}

void IteratePending(GMainContext* context) {
    while (g_main_context_iteration(context, FALSE)) {
    }
}

std::string SenderPathPart(GDBusConnection* connection) {
    std::string sender = g_dbus_connection_get_unique_name(connection) + 1;
    std::replace(sender.begin(), sender.end(), '.', '_');
    return sender;
}

std::string PortalRequestPath(GDBusConnection* connection, const std::string& token) {
    return std::string(kPortalPath) + "/request/" + SenderPathPart(connection) + "/" + token;
}
