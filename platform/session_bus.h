#pragma once

#include "platform/gio_support.h"

#include <cstdint>
#include <gio/gio.h>
#include <memory>
#include <optional>
#include <string>

struct BusVariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
// A reply or value from the bus, owned.
using BusValue = std::unique_ptr<GVariant, BusVariantUnref>;

// A connection of the program's own to the D-Bus session bus, for the desktop's services beside the
// screen (keeping the screen awake, notifications). Private, with a main context of its own, so that
// nothing depends on a main loop running elsewhere: signals arrive when Pump is called.
//
// One caller at a time.
class SessionBus {
    struct Made {}; // only Connect makes one
public:
    explicit SessionBus(Made) {}
    // Connects to the bus that $DBUS_SESSION_BUS_ADDRESS (or the session's default) names. On failure
    // returns nullptr and puts one sentence into `problem`.
    static std::unique_ptr<SessionBus> Connect(std::string& problem);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Some program owns `name` on the bus now.
    bool HasOwner(const char* name);
    // Calls a method and waits `timeoutMs` at most for its reply, which must be of `replyType` (nullptr:
    // any). Empty on any failure, with the service's own words in `problem`.
    BusValue Call(const char* destination, const char* path, const char* interface, const char* method,
                  GVariant* arguments, const GVariantType* replyType, int timeoutMs, std::string& problem);
    // A property of type u; empty where the object has none.
    std::optional<std::uint32_t> UintProperty(const char* destination, const char* path,
                                              const char* interface, const char* name);

    // Follows `signal` of `interface` from `path`; `received` runs from Pump. Zero when it failed.
    guint Subscribe(const char* interface, const char* signal, const char* path, GDBusSignalCallback received,
                    gpointer data);
    void Unsubscribe(guint subscription);
    // Handles what the bus brought without waiting.
    void Pump();

    // This connection's unique name without its leading colon, dots turned to underscores, as the
    // portals put it into the paths of their request objects.
    std::string SenderPathPart() const;

private:
    MainContext m_context;
    BusConnection m_bus;
};
