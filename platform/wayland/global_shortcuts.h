#pragma once

#include "platform/gio_support.h"
#include "platform/key_chord.h"

#include <functional>
#include <gio/gio.h>
#include <memory>
#include <optional>
#include <string>

// The stop key of a Wayland desktop: one shortcut bound through the GlobalShortcuts portal, which the
// desktop delivers to this program whatever window has the focus. The desktop may bind another trigger
// than the one asked for (the user's choice in its dialog or settings); Trigger() names the one it
// confirmed, in its own words.
//
// One caller at a time. It keeps a connection to the session bus of its own, apart from the screen
// share's, so that a shortcut's session comes and goes without touching the share.
class GlobalShortcuts {
public:
    enum class Result {
        Bound,       // the desktop confirmed a trigger
        Refused,     // the portal answered, but bound no trigger (declined, or the chord is taken)
        Unsupported, // no portal with global shortcuts answers on the session bus, or it left a call
                     // unanswered (a backend that cannot start there), after which it is not asked again
    };

    // A portal call that shows nothing answers at once: one still unanswered after `callTimeoutMs`
    // is given up.
    static constexpr int kCallTimeoutMs = 10000;

    explicit GlobalShortcuts(int callTimeoutMs = kCallTimeoutMs);
    ~GlobalShortcuts();
    GlobalShortcuts(const GlobalShortcuts&) = delete;
    GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

    // Binds the stop shortcut with `chord` as the preferred trigger, in place of an earlier binding.
    Result Bind(const KeyChord& chord);
    // Ends the binding; the desktop keeps the user's trigger for the next Bind.
    void Release();
    // The trigger the desktop confirmed at the last Bind ("Ctrl+Alt+S"), empty while none is bound.
    const std::string& Trigger() const { return m_trigger; }
    // How often the shortcut was activated since the last call.
    int TakeActivations();

    // The portal's spelling of a chord as a preferred trigger: "CTRL+ALT+s", "LOGO+Escape", "Pause".
    static std::string PreferredTrigger(const KeyChord& chord);

private:
    bool Connect();
    // Calls a portal method that answers through a request object and waits `timeoutMs` at most for
    // that answer; true only for a success.
    bool Ask(const char* method, const std::function<GVariant*(const char* handleToken)>& arguments,
             int timeoutMs, PortalAnswer& answer);
    // Reads the stop shortcut's trigger out of a request's results; false when they list none.
    bool ReadTrigger(GVariant* results);

    MainContext m_context;
    BusConnection m_bus;
    int m_callTimeoutMs;
    bool m_triedBus = false;
    bool m_unanswered = false; // a call went unanswered: the portal is not asked again
    std::string m_session;     // the shortcut session's object path, empty while none is open
    std::string m_trigger;
    int m_requests = 0;
    int m_sessions = 0;
    guint m_activatedSubscription = 0;
    int m_activations = 0;
};
