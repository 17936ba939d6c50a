#pragma once

#include "base/geometry.h"
#include "platform/gio_support.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <gio/gio.h>
#include <memory>
#include <optional>
#include <string>

// A session with the desktop portals on the D-Bus session bus: a ScreenCast session that only watches
// one monitor, or a RemoteDesktop session with that monitor in it and the pointer and key input sent
// on it, from the portal's offer through the share dialog to the PipeWire remote the monitor's
// pictures come from. Each request is one call, in the order a share takes them: ConnectBus,
// ReadOffer, CreateSession, SelectDevices (remote desktop only), SelectSources, Start,
// OpenPipeWireRemote. A failed request puts one sentence into `problem`. Its end closes the session
// (unless the portal ended it first) and the connection to the bus.
//
// One caller at a time; only Closed and PortalGone may be asked from anywhere.
class PortalSession {
public:
    // How the portal can leave the cursor out of the pictures: hidden, or with its place alongside
    // them.
    enum class CursorMode { Hidden, Metadata };

    // Which portal's session: watching alone, or watching with remote input.
    enum class Kind { ScreenCast, RemoteDesktop };

    // What the portal offers beyond the screen cast, which it must have.
    struct Offer {
        // The user's answer can be kept for the next start: a watching session's, a remote one's.
        bool keepsWatching = false;
        bool keepsRemote = false;
        // Remote input with a pointer, and why not where there is none.
        bool remote = false;
        std::string noRemote;
        bool keyboard = false;
        // The cursor left out of the pictures, so that it hides nothing of the game; where the portal
        // can, with its place alongside, so that the user's pointer can be read. Nothing where it can do
        // neither.
        std::optional<CursorMode> cursor;
    };

    // What the user shared in the dialog.
    struct Share {
        std::uint32_t node = 0; // the monitor's PipeWire node
        Point size;             // the monitor's size in the portal's units; zero where it did not say
        std::optional<std::string> restoreToken; // for the next start, where the portal gave one
    };

    PortalSession();
    ~PortalSession();
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    // Connects to the session bus, where the portal answers.
    bool ConnectBus(std::string& problem);
    // What the portal offers; nothing where no portal with screen sharing answers.
    std::optional<Offer> ReadOffer(std::string& problem);
    // Makes the session of that kind, and follows its end.
    bool CreateSession(Kind kind, std::string& problem);
    // Asks a remote session for the pointer, and the keyboard where the portal offers one. Where the
    // portal keeps the user's answer, asks it to keep it until the user revokes it and passes on
    // `restoreToken` (the last start's, empty for none).
    bool SelectDevices(const Offer& offer, const std::string& restoreToken, std::string& problem);
    // Asks for one monitor, the cursor left out of its pictures as `offer` allows. A watching session
    // asks to keep the answer as SelectDevices does, where the portal can.
    bool SelectSources(const Offer& offer, const std::string& restoreToken, std::string& problem);
    // How long Start waits for the user's answer in the share dialog.
    static constexpr int kDialogTimeoutMs = 180000;
    // Shows the share dialog and waits for the user's answer, for `timeoutMs` at most: nothing unless
    // the user shared a monitor and, in a remote session, allowed the pointer.
    std::optional<Share> Start(std::string& problem, int timeoutMs = kDialogTimeoutMs);
    // The connection to the PipeWire remote with the shared monitor's stream, for the caller to take
    // over; -1 when the portal gave none.
    int OpenPipeWireRemote(std::string& problem);

    // Input on the shared monitor of a started session, ignored once the session has ended. Each call
    // waits for the portal's reply. The pointer's place is in the portal's units of the
    // monitor; buttons and keys are Linux input codes.
    void NotifyPointerMotionAbsolute(double x, double y);
    void NotifyPointerButton(std::uint32_t button, bool pressed);
    void NotifyKeyboardKeycode(std::uint32_t key, bool pressed);

    // Handles what the bus brought (the session's end, the portal's) without waiting.
    void Pump();
    // Whether the session has ended: the portal ended it (the user stopped the share), or the portal
    // itself is gone.
    bool Closed() const { return m_closed || PortalGone(); }
    // Whether the portal left the bus, or refused or left unanswered a call on the session: nothing sent
    // reaches the desktop any more.
    bool PortalGone() const { return m_portalGone || m_portalLeftBus; }

private:
    // Calls a portal method that answers through a request object, then waits for that answer, for
    // `timeoutMs` at most. `arguments` builds the call's arguments around the request's handle token.
    bool Ask(const char* interface, const char* method,
             const std::function<GVariant*(const char* handleToken)>& arguments, int timeoutMs,
             PortalAnswer& answer, std::string& problem);
    // The portal interface of this session's kind.
    const char* Interface() const;
    static void AddPersistence(GVariantBuilder& options, const std::string& restoreToken);
    // Calls a RemoteDesktop input method, unless the session has ended.
    void Notify(const char* method, GVariant* arguments);

    MainContext m_context;
    BusConnection m_bus;
    Kind m_kind = Kind::ScreenCast;
    std::string m_session; // the session's object path
    std::uint32_t m_node = 0;
    int m_requests = 0;
    guint m_closedSubscription = 0;
    guint m_ownerSubscription = 0;
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_portalGone{false};
    std::atomic<bool> m_portalLeftBus{false};
};
