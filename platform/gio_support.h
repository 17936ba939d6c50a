#pragma once

#include <cstdint>
#include <gio/gio.h>
#include <memory>
#include <string>

// What the program's D-Bus clients (the portals, the session bus's services) share: owned GLib values,
// the desktop portal's names, the bus's error words and a bounded wait on a main context.

struct GioVariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, GioVariantUnref>;

struct GioErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using Error = std::unique_ptr<GError, GioErrorFree>;

struct GioContextUnref {
    void operator()(GMainContext* c) const { g_main_context_unref(c); }
};
using MainContext = std::unique_ptr<GMainContext, GioContextUnref>;

struct GioObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
using BusConnection = std::unique_ptr<GDBusConnection, GioObjectUnref>;

// Every portal is an interface of one object of one service; a request's answer and a session are
// objects of their own.
inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kPortalRequest = "org.freedesktop.portal.Request";
inline constexpr const char* kPortalSession = "org.freedesktop.portal.Session";

// The object path at which the portal answers a request of `connection`'s made with `token`.
std::string PortalRequestPath(GDBusConnection* connection, const std::string& token);
// The connection's unique name without its leading colon, dots turned to underscores, as the portals put
// it into the paths of their request objects.
std::string SenderPathPart(GDBusConnection* connection);

// The D-Bus error's own text, without GDBus's remote-error prefix; "no answer" for none.
std::string Say(GError* error);

// Runs `context` until `done` turns true or `timeoutMs` has passed; false when the time ran out first.
bool IterateUntil(GMainContext* context, const bool& done, int timeoutMs);
// Handles what `context` has pending without waiting.
void IteratePending(GMainContext* context);

// A portal request's answer: whether it came, the portal's response code and its results.
struct PortalAnswer {
    bool arrived = false;
    std::uint32_t response = 0;
    Variant results;
};

// Calls `method` of the portal's `interface` on `bus` with `arguments` (taken; made around the request's
// handle `token`), then waits on `context`, the connection's, `answerTimeoutMs` at most for the answer.
// The answer comes as the request object's Response signal, followed before the call so that none is
// missed; the call's reply only names the request. False when the call itself failed, with `error`
// saying why; `answer.arrived` tells whether the answer came in time.
bool AskPortal(GDBusConnection* bus, GMainContext* context, const char* interface, const char* method,
               const std::string& token, GVariant* arguments, int callTimeoutMs, int answerTimeoutMs,
               PortalAnswer& answer, Error& error);
