// The stop key through the GlobalShortcuts portal, against a stand-in portal on a private bus that
// answers as the desktops' backends do: KDE's binds the shortcuts given with the session, a newer one
// binds them when asked and may confirm a trigger of the user's own, and the user may decline.
#include "platform/key_chord.h"
#include "platform/wayland/global_shortcuts.h"
#include "support/private_bus.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";

// GDBus checks incoming calls against this description and refuses wrong argument types itself, so
// Method can take its arguments by index. The signals are not listed, as emitting them does not
// need it.
constexpr const char* kPortalXml = R"xml(<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)xml";
constexpr const char* kSessionXml = R"(<node>
  <interface name="org.freedesktop.portal.Session"><method name="Close"/></interface>
</node>)";

// How the stand-in's backend answers.
struct Backend {
    // When false, the portal's bus name is still taken but no shortcuts object stands behind it.
    bool offersShortcuts = true;
    bool answers = true;           // sends the requests' answers
    bool bindsWithSession = false; // lists the bound shortcut in CreateSession's answer
    // The response code sent for BindShortcuts. With anything but 0 the answer lists no shortcuts.
    std::uint32_t bindResponse = 0;
    std::string confirmed{}; // the trigger it reports as bound; empty for none
};

// What the stand-in saw.
struct Seen {
    // Counted on arrival, even when the backend leaves the request unanswered; bindCalls counts
    // answered requests only.
    int createCalls = 0;
    int bindCalls = 0;
    int closed = 0;
    std::string preferred; // the stop shortcut's preferred trigger at the last call
    std::string session;   // the last session made
};

// Lives on its own thread with its own main loop, so it can answer while the test's thread is
// blocked inside Bind. GDBus calls Method and Property on that thread; Saw and Activate are called
// from the test's. m_lock guards m_seen and m_started, while the pointers are set before m_started
// and reach the test's thread through it.
class StandInShortcutsPortal {
public:
    StandInShortcutsPortal(const std::string& address, Backend backend) : m_backend(std::move(backend)) {
        // Started in the body and not in the initialiser list: m_lock and m_changed are declared
        // after m_thread and must exist before Run uses them.
        m_thread = std::thread([this, address] { Run(address); });
        std::unique_lock lock(m_lock);
        // The predicate covers both a wakeup without cause and a Run that finished its setup
        // before this wait began.
        m_changed.wait(lock, [&] { return m_started; });
    }
    ~StandInShortcutsPortal() {
        g_main_loop_quit(m_loop);
        m_thread.join();
    }
    StandInShortcutsPortal(const StandInShortcutsPortal&) = delete;
    StandInShortcutsPortal& operator=(const StandInShortcutsPortal&) = delete;

    // Needs no lock: Run writes the flag before it sets m_started, which the constructor waits
    // for, and not again afterwards.
    bool Ready() const { return m_ready; }

    // Hands out a copy, so a test can compare several fields of one moment while the loop thread
    // goes on counting.
    Seen Saw() {
        std::lock_guard lock(m_lock);
        return m_seen;
    }

    // The desktop's word that shortcut `id` of `session` was pressed.
    void Activate(const std::string& session, const std::string& id) {
        // Without a destination the signal goes to every subscriber on the bus, so telling
        // sessions apart is left to the receiver.
        g_dbus_connection_emit_signal(
            m_bus, nullptr, kPortalPath, kShortcutsInterface, "Activated",
            g_variant_new_parsed("(%o, %s, @t 7, @a{sv} {})", session.c_str(), id.c_str()), nullptr);
        // Waits until the signal has been written out, so it is on its way before the caller
        // starts counting.
        g_dbus_connection_flush_sync(m_bus, nullptr, nullptr);
    }

private:
    void Run(const std::string& address) {
        GMainContext* context = g_main_context_new();
        // Must come before the registrations below: GDBus delivers an object's calls to the
        // context that was the thread's default when the object was registered. Otherwise they
        // would go to the global context, which m_loop does not run.
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        // A connection of its own rather than the process-wide one of g_bus_get_sync, so that
        // portal and client have different unique names although they share a process. On failure
        // it is null and Ready() stays false.
        m_bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        m_portalInfo = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
        m_sessionInfo = g_dbus_node_info_new_for_xml(kSessionXml, nullptr);
        if (m_bus) {
            static const GDBusInterfaceVTable vtable{
                &StandInShortcutsPortal::Method, &StandInShortcutsPortal::Property, nullptr, {}};
            // The object is registered before the name is requested, so a client that finds the
            // name finds the interface too.
            if (m_backend.offersShortcuts)
                g_dbus_connection_register_object(m_bus, kPortalPath, m_portalInfo->interfaces[0], &vtable,
                                                  this, nullptr, nullptr);
            GVariant* owned = g_dbus_connection_call_sync(
                m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE,
                5000, nullptr, nullptr);
            m_ready = owned != nullptr;
            if (owned)
                g_variant_unref(owned);
        }
        {
            // Set even when the bus could not be reached, or the constructor would wait forever.
            // Setting it under the lock keeps the waiter from missing it between its test and its
            // sleep.
            std::lock_guard lock(m_lock);
            m_started = true;
        }
        m_changed.notify_all();
        g_main_loop_run(m_loop);
        if (m_bus) {
            g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
            g_object_unref(m_bus);
        }
        g_dbus_node_info_unref(m_portalInfo);
        g_dbus_node_info_unref(m_sessionInfo);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static GVariant* Property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                              GError**, gpointer) {
        // The version is the one property declared, so the name asked for need not be looked at.
        return g_variant_new_uint32(1);
    }

    // "/org/freedesktop/portal/desktop/KIND/SENDER/TOKEN", as the portal names its objects.
    static std::string ObjectPath(const char* kind, const gchar* sender, const char* token) {
        // The sender is a unique bus name such as :1.42. Object paths allow no colon or dot, so it
        // becomes 1_42, and a request with token t1 ends in /request/1_42/t1. The client can work
        // out the same path and listen there before it calls.
        std::string s = sender + 1;
        std::replace(s.begin(), s.end(), '.', '_');
        return std::string(kPortalPath) + "/" + kind + "/" + s + "/" + token;
    }

    static std::string PreferredOf(GVariant* shortcuts) {
        std::string preferred;
        GVariantIter iter;
        g_variant_iter_init(&iter, shortcuts);
        const gchar* id = nullptr;
        GVariant* properties = nullptr;
        // The id is borrowed from the list, but properties is a new reference each round and is
        // released below. The trigger points into it, so it is copied into the string first.
        while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
            const gchar* trigger = nullptr;
            if (std::string(id) == "stop" &&
                g_variant_lookup(properties, "preferred_trigger", "&s", &trigger))
                preferred = trigger;
            g_variant_unref(properties);
        }
        return preferred;
    }

    // An empty confirmed trigger still lists the stop shortcut, with an empty description: the
    // case of a chord that is already taken. The value is floating, and the results builder takes
    // it over.
    GVariant* Bound() const {
        return g_variant_new_parsed("[('stop', {'description': <'Stop'>, 'trigger_description': <%s>})]",
                                    m_backend.confirmed.c_str());
    }

    void Respond(const std::string& request, std::uint32_t response, GVariant* results) {
        g_dbus_connection_emit_signal(m_bus, nullptr, request.c_str(), "org.freedesktop.portal.Request",
                                      "Response", g_variant_new("(u@a{sv})", response, results), nullptr);
    }

    // Serves the portal object and every session object alike and tells the calls apart by method
    // name. Each call first returns the request's path; the outcome follows as a Response signal
    // on that path.
    static void Method(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto& self = *static_cast<StandInShortcutsPortal*>(data);
        const std::string name = method;
        if (name == "Close") {
            std::lock_guard lock(self.m_lock);
            ++self.m_seen.closed;
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        // CreateSession has the options as its sole argument; in BindShortcuts they come fourth,
        // after session, shortcuts and parent window.
        GVariant* options = g_variant_get_child_value(parameters, name == "CreateSession" ? 0 : 3);
        const gchar* token = "none";
        // The token is borrowed from options, which therefore may not be released before the path
        // is built. If the key is absent, "none" stays.
        g_variant_lookup(options, "handle_token", "&s", &token);
        const std::string request = ObjectPath("request", sender, token);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
        if (name == "CreateSession") {
            std::lock_guard lock(self.m_lock);
            ++self.m_seen.createCalls;
        }
        // The caller already holds its request path but gets no Response, so its own timeout has
        // to end the wait.
        if (!self.m_backend.answers) {
            g_variant_unref(options);
            return;
        }
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        std::uint32_t response = 0;
        if (name == "CreateSession") {
            const gchar* sessionToken = "none";
            g_variant_lookup(options, "session_handle_token", "&s", &sessionToken);
            const std::string session = ObjectPath("session", sender, sessionToken);
            static const GDBusInterfaceVTable vtable{&StandInShortcutsPortal::Method, nullptr, nullptr, {}};
            // The session becomes an object before its path is announced, so that a Close sent to
            // it arrives at Method and is counted.
            g_dbus_connection_register_object(self.m_bus, session.c_str(), self.m_sessionInfo->interfaces[0],
                                              &vtable, data, nullptr, nullptr);
            g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.c_str()));
            if (self.m_backend.bindsWithSession)
                g_variant_builder_add(&results, "{sv}", "shortcuts", self.Bound());
            // The record is complete before Respond sends the answer, so a test that calls Saw()
            // once Bind has returned finds this call in it.
            std::lock_guard lock(self.m_lock);
            self.m_seen.session = session;
            // A client may list its shortcuts here or leave them to BindShortcuts; without them
            // the preferred trigger stays as it was.
            if (GVariant* shortcuts =
                    g_variant_lookup_value(options, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"))) {
                self.m_seen.preferred = PreferredOf(shortcuts);
                g_variant_unref(shortcuts);
            }
        } else {
            GVariant* shortcuts = g_variant_get_child_value(parameters, 1);
            response = self.m_backend.bindResponse;
            if (response == 0)
                g_variant_builder_add(&results, "{sv}", "shortcuts", self.Bound());
            std::lock_guard lock(self.m_lock);
            ++self.m_seen.bindCalls;
            self.m_seen.preferred = PreferredOf(shortcuts);
            g_variant_unref(shortcuts);
        }
        g_variant_unref(options);
        self.Respond(request, response, g_variant_builder_end(&results));
    }

    Backend m_backend;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_ready = false;
    Seen m_seen;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_bus = nullptr;
    GDBusNodeInfo* m_portalInfo = nullptr;
    GDBusNodeInfo* m_sessionInfo = nullptr;
};

// Activations taken until `want` have come, for a second at most; the portal's signals come in order,
// so once the last one sent is in, every earlier one is too.
int ActivationsUpTo(GlobalShortcuts& shortcuts, int want) {
    int got = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (got < want && std::chrono::steady_clock::now() < until) {
        got += shortcuts.TakeActivations();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more take after the loop, so presses beyond the wanted number show up as well as missing
    // ones.
    return got + shortcuts.TakeActivations();
}

KeyChord Chord(const char* text) {
    // A chord that does not parse throws here, so a misspelt one fails its test instead of binding
    // something else.
    return ParseKeyChord(text).value();
}

class GlobalShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test's body from running.
        if (!m_bus.Ready())
            GTEST_SKIP() << "dbus-daemon cannot start here";
    }
    // The order matters: each member is built from the one above it, and in reverse the folder is
    // still there when the bus goes.
    TempFolder m_folder;
    PrivateBus m_bus{m_folder.Path().string()};
    ScopedEnv m_address{"DBUS_SESSION_BUS_ADDRESS", m_bus.Address()};
};

TEST(GlobalShortcutsTrigger, SpellsChordsAsThePortalReadsThem) {
    // Modifiers take the portal's names, Super becoming LOGO. Keys take their keysym names, so
    // PageDown is Next, and a letter stays lower case even with Shift.
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+Alt+S", "CTRL+ALT+s"},    {"Ctrl+Alt+Shift+S", "CTRL+ALT+SHIFT+s"},
        {"Super+Escape", "LOGO+Escape"}, {"Pause", "Pause"},
        {"ScrollLock", "Scroll_Lock"},   {"Alt+F9", "ALT+F9"},
        {"Ctrl+PageDown", "CTRL+Next"},
    };
    for (const auto& [chord, trigger] : cases)
        EXPECT_EQ(GlobalShortcuts::PreferredTrigger(Chord(chord)), trigger) << chord;
}

TEST_F(GlobalShortcutsTest, ABackendThatBindsWithTheSessionIsNotAskedAgain) {
    StandInShortcutsPortal portal(m_bus.Address(), {.bindsWithSession = true, .confirmed = "Ctrl+Alt+S"});
    ASSERT_TRUE(portal.Ready());
    GlobalShortcuts shortcuts;
    ASSERT_EQ(shortcuts.Bind(Chord("Ctrl+Alt+S")), GlobalShortcuts::Result::Bound);
    EXPECT_EQ(shortcuts.Trigger(), "Ctrl+Alt+S");
    const Seen seen = portal.Saw();
    EXPECT_EQ(seen.preferred, "CTRL+ALT+s");
    // Its BindShortcuts would open the desktop's settings in front of the user.
    EXPECT_EQ(seen.bindCalls, 0);

    // Only the stop shortcut of this program's own session counts.
    portal.Activate(seen.session, "other");
    // Still a valid object path, and one that begins with the real session's, so only a comparison
    // of the whole path turns it away.
    portal.Activate(seen.session + "x", "stop");
    portal.Activate(seen.session, "stop");
    EXPECT_EQ(ActivationsUpTo(shortcuts, 1), 1);
    EXPECT_EQ(shortcuts.TakeActivations(), 0);
}

TEST_F(GlobalShortcutsTest, NamesTheTriggerTheUserConfirmed) {
    StandInShortcutsPortal portal(m_bus.Address(), {.confirmed = "Meta+F9"});
    ASSERT_TRUE(portal.Ready());
    GlobalShortcuts shortcuts;
    ASSERT_EQ(shortcuts.Bind(Chord("Super+Escape")), GlobalShortcuts::Result::Bound);
    // The chord asked for was Super+Escape: what counts for the user is the trigger the portal
    // reports, not the wish.
    EXPECT_EQ(shortcuts.Trigger(), "Meta+F9");
    EXPECT_EQ(portal.Saw().bindCalls, 1);
    EXPECT_EQ(portal.Saw().preferred, "LOGO+Escape");
}

TEST_F(GlobalShortcutsTest, AReleasedSessionIsClosedAndTheNextCountsOnlyItsOwnPresses) {
    StandInShortcutsPortal portal(m_bus.Address(), {.confirmed = "Ctrl+Alt+S"});
    ASSERT_TRUE(portal.Ready());
    GlobalShortcuts shortcuts;
    ASSERT_EQ(shortcuts.Bind(Chord("Ctrl+Alt+S")), GlobalShortcuts::Result::Bound);
    const std::string first = portal.Saw().session;
    shortcuts.Release();
    // Read straight after Release(), so it holds reliably only if Release() waits until Close has
    // been handled.
    EXPECT_EQ(portal.Saw().closed, 1);
    EXPECT_EQ(shortcuts.Trigger(), "");

    ASSERT_EQ(shortcuts.Bind(Chord("Ctrl+Alt+S")), GlobalShortcuts::Result::Bound);
    const std::string second = portal.Saw().session;
    ASSERT_NE(first, second);
    portal.Activate(first, "stop");
    portal.Activate(second, "stop");
    EXPECT_EQ(ActivationsUpTo(shortcuts, 1), 1);
}

TEST_F(GlobalShortcutsTest, ABindingRefusedClosesItsSession) {
    // The first two rows name a trigger that is never sent, because their response is not 0. The
    // third succeeds by its code and is refused for its empty trigger. In all three the session
    // already exists and has to be closed.
    const struct {
        const char* name;
        Backend backend;
    } cases[] = {
        {"declined in the dialog", {.bindResponse = 1, .confirmed = "Ctrl+Alt+S"}},
        {"failed", {.bindResponse = 2, .confirmed = "Ctrl+Alt+S"}},
        {"bound with no trigger (the chord is taken)", {.confirmed = ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInShortcutsPortal portal(m_bus.Address(), c.backend);
        ASSERT_TRUE(portal.Ready());
        GlobalShortcuts shortcuts;
        EXPECT_EQ(shortcuts.Bind(Chord("Ctrl+Alt+S")), GlobalShortcuts::Result::Refused);
        EXPECT_EQ(shortcuts.Trigger(), "");
        EXPECT_EQ(portal.Saw().closed, 1);
    }
}

TEST_F(GlobalShortcutsTest, WithoutTheShortcutsPortalItIsUnsupported) {
    {
        GlobalShortcuts nobody;
        EXPECT_EQ(nobody.Bind(Chord("Ctrl+Alt+S")), GlobalShortcuts::Result::Unsupported);
    }
    // A portal whose backend has no global shortcuts (GNOME 43).
    StandInShortcutsPortal portal(m_bus.Address(), {.offersShortcuts = false});
    ASSERT_TRUE(portal.Ready());
    GlobalShortcuts shortcuts;
    EXPECT_EQ(shortcuts.Bind(Chord("Ctrl+Alt+S")), GlobalShortcuts::Result::Unsupported);
    EXPECT_EQ(shortcuts.TakeActivations(), 0);
}

TEST_F(GlobalShortcutsTest, APortalThatLeavesACallUnansweredIsNotAskedAgain) {
    StandInShortcutsPortal portal(m_bus.Address(), {.answers = false});
    ASSERT_TRUE(portal.Ready());
    constexpr int kShortTimeoutMs = 200;
    // Bind waits out this time in full here, so a short one keeps the test quick.
    GlobalShortcuts shortcuts(kShortTimeoutMs);
    EXPECT_EQ(shortcuts.Bind(Chord("Ctrl+Alt+S")), GlobalShortcuts::Result::Unsupported);
    // The same object is asked again: it must remember the silence and answer without a second
    // CreateSession, which the count below confirms.
    EXPECT_EQ(shortcuts.Bind(Chord("Ctrl+Alt+S")), GlobalShortcuts::Result::Unsupported);
    EXPECT_EQ(portal.Saw().createCalls, 1);
}

// Needs no bus daemon and so does without the fixture, which would skip it where none can start.
TEST(GlobalShortcutsBus, WithoutASessionBusItIsUnsupported) {
    TempFolder folder;
    // Names a socket in a fresh folder where nothing listens, so connecting fails.
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.File("no-bus"));
    GlobalShortcuts shortcuts;
    EXPECT_EQ(shortcuts.Bind(Chord("Ctrl+Alt+S")), GlobalShortcuts::Result::Unsupported);
}

} // namespace
