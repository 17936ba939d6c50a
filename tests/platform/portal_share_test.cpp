// The shares the program opens through the desktop portals, against a stand-in portal on a private
// bus: the watching session keeps its answer from start to start through the restore token, which is
// dropped only when the portal refuses it, and remote control is a session of its own, asked for
// apart from the watching one.
#include "platform/wayland/portal_session.h"
#include "platform/wayland/portal_share.h"
#include "support/private_bus.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdint>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// GDBus checks incoming calls against this description before it runs OnCall: a method not listed,
// or arguments of another signature, gets an error reply without being recorded. OnCall can
// therefore rely on the argument positions given here.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.ScreenCast">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SelectSources"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/></method>
    <method name="Start"><arg type="o" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <property name="version" type="u" access="read"/>
    <property name="AvailableCursorModes" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.RemoteDesktop">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SelectDevices"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/></method>
    <method name="Start"><arg type="o" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <property name="version" type="u" access="read"/>
    <property name="AvailableDeviceTypes" type="u" access="read"/>
  </interface>
</node>)";

constexpr std::uint32_t kNode = 42;
// The device types are a bit mask, keyboard 1 and pointer 2, which makes 3 for both. The case
// without a pointer offers 1 alone.
constexpr std::uint32_t kPointerAndKeyboard = 3;
// The Response signal carries 0 for success and 1 when the user cancelled the dialog.
constexpr std::uint32_t kCancelled = 1;

// What the stand-in portal was asked, one call at a time.
struct Call {
    std::string portal; // "ScreenCast" or "RemoteDesktop"
    std::string method;
    // Empty means the option was absent from the call, which the tests tell apart from an option
    // sent with some value.
    std::optional<std::uint32_t> persistMode;
    std::optional<std::string> restoreToken;
};

// How the stand-in answers.
struct Answers {
    // The defaults sit on either side of keeping answers: the tests expect a screen cast to
    // persist from version 4 and a remote desktop only from version 2.
    std::uint32_t screenCastVersion = 4;
    std::uint32_t remoteDesktopVersion = 1;
    bool remoteDesktop = true;
    std::uint32_t devices = kPointerAndKeyboard; // offered, and granted at Start
    std::optional<std::string> newToken;         // what Start gives back
    std::uint32_t startResponse = 0;
    bool refusesTokens = false; // a call that carries a restore token fails
};

// The desktop portal's ScreenCast and RemoteDesktop on a private bus, each request answered at once
// as `Answers` says, on a thread of its own.
class StandInPortal {
public:
    StandInPortal(const std::string& address, const Answers& answers)
        : m_answers(answers), m_context(g_main_context_new()) {
        // Objects registered while this context is the thread's default have their callbacks run
        // in it, and so later on the loop's thread. Registration has to happen between this push
        // and the pop below.
        g_main_context_push_thread_default(m_context);
        m_bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (m_bus) {
            m_node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
            static const GDBusInterfaceVTable table = {
                &StandInPortal::OnCall, &StandInPortal::OnProperty, nullptr, {}};
            // The interface list ends in a null pointer. Without remote desktop only ScreenCast is
            // registered, so the client finds no RemoteDesktop interface at all, not one that
            // refuses.
            for (GDBusInterfaceInfo** i = m_node->interfaces; *i; ++i)
                if (m_answers.remoteDesktop || std::string((*i)->name).ends_with("ScreenCast"))
                    m_objects.push_back(g_dbus_connection_register_object(
                        m_bus, "/org/freedesktop/portal/desktop", *i, &table, this, nullptr, nullptr));
            // The name is requested after the objects are registered, so whoever finds the portal
            // by name also finds its interfaces. The synchronous call needs no running loop, as
            // GDBus reads replies on its own worker thread.
            GVariant* owned = g_dbus_connection_call_sync(
                m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE,
                -1, nullptr, nullptr);
            m_ready = owned != nullptr;
            if (owned)
                g_variant_unref(owned);
        }
        // Pushing a context also acquires it for the thread. It has to be released here before the
        // loop's thread can push and run it.
        g_main_context_pop_thread_default(m_context);
        m_loop = g_main_loop_new(m_context, FALSE);
        // The thread starts last because it uses m_context and m_loop. It and the registered
        // callbacks hold `this`, so the object must stay where it is, hence the deleted copies.
        m_thread = std::thread([this] {
            g_main_context_push_thread_default(m_context);
            g_main_loop_run(m_loop);
            g_main_context_pop_thread_default(m_context);
        });
    }
    ~StandInPortal() {
        // The quit is queued in the loop's own context. If the thread has not yet entered
        // g_main_loop_run, the queued source waits for it, whereas a direct quit at that moment
        // would be lost and the join would hang.
        g_main_context_invoke(
            m_context,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            m_loop);
        // After the join no callback can be running, so the objects, the connection and the
        // context can be taken down. The loop and thread exist even when the connection failed,
        // which is why only m_bus and m_node are tested for null.
        m_thread.join();
        if (m_bus) {
            for (guint id : m_objects)
                g_dbus_connection_unregister_object(m_bus, id);
            g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
            g_object_unref(m_bus);
        }
        if (m_node)
            g_dbus_node_info_unref(m_node);
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }
    StandInPortal(const StandInPortal&) = delete;
    StandInPortal& operator=(const StandInPortal&) = delete;

    bool Ready() const { return m_ready; }
    // Returns a copy under the lock, since OnCall appends from the loop's thread.
    std::vector<Call> Calls() const {
        std::lock_guard lock(m_lock);
        return m_calls;
    }

private:
    // Shortens "org.freedesktop.portal.ScreenCast" to "ScreenCast", the form that Call::portal and
    // the expected call lists use.
    static std::string Portal(const gchar* interface) {
        const std::string name = interface;
        return name.substr(name.rfind('.') + 1);
    }

    static GVariant* OnProperty(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                                const gchar* name, GError**, gpointer data) {
        const Answers& a = static_cast<StandInPortal*>(data)->m_answers;
        const std::string property = name;
        const bool screenCast = Portal(interface) == "ScreenCast";
        if (property == "version")
            return g_variant_new_uint32(screenCast ? a.screenCastVersion : a.remoteDesktopVersion);
        if (property == "AvailableCursorModes")
            return g_variant_new_uint32(2);
        // AvailableDeviceTypes is the one name left here, since the introspection data declares no
        // other property.
        return g_variant_new_uint32(a.devices);
    }

    static void OnCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar* interface,
                       const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                       gpointer data) {
        auto& self = *static_cast<StandInPortal*>(data);
        const std::string name = method;
        // The options dictionary is the first argument of CreateSession, the third of Start, after
        // session and parent window, and the second of the two Select methods. The child is a new
        // reference, so both ways out of this function have to release it.
        GVariant* options = g_variant_get_child_value(parameters, name == "CreateSession" ? 0
                                                                  : name == "Start"       ? 2
                                                                                          : 1);
        Call call{Portal(interface), name, std::nullopt, std::nullopt};
        std::uint32_t persist = 0;
        // A lookup returns false when the key is missing or has another type, which leaves the
        // optional empty.
        if (g_variant_lookup(options, "persist_mode", "u", &persist))
            call.persistMode = persist;
        const gchar* token = nullptr;
        // "&s" borrows the text from `options`. The token is copied into the call, and the handle
        // into the request path, before `options` is released.
        if (g_variant_lookup(options, "restore_token", "&s", &token))
            call.restoreToken = token;
        const gchar* handle = "none";
        g_variant_lookup(options, "handle_token", "&s", &handle);
        // The request path follows the portal convention, which lets a client work it out and
        // subscribe before it calls. A sender ":1.42" loses its colon and becomes "1_42", giving
        // ".../request/1_42/" and then the handle token.
        std::string requester = sender + 1;
        std::replace(requester.begin(), requester.end(), '.', '_');
        const std::string request = "/org/freedesktop/portal/desktop/request/" + requester + "/" + handle;
        {
            std::lock_guard lock(self.m_lock);
            // Recorded before the refusal below, so a refused attempt is also in the list the
            // tests compare.
            self.m_calls.push_back(call);
        }
        // A refusal is an error reply to the method itself: no request handle is returned and no
        // Response signal follows. A call without a token passes, so a second try without one can
        // succeed.
        if (call.restoreToken && self.m_answers.refusesTokens) {
            g_variant_unref(options);
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.portal.Error.InvalidArgument", "Invalid restore token");
            return;
        }
        std::uint32_t response = 0;
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        if (name == "CreateSession") {
            const std::string session = "/org/freedesktop/portal/desktop/session/" + requester + "/s";
            g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.c_str()));
        } else if (name == "Start") {
            const Answers& a = self.m_answers;
            // Only Start takes the configured response; the other methods answer 0. A declined
            // Start still carries the stream and any new token, so a client that ignored the
            // response code would store "t1" and fail the declined case.
            response = a.startResponse;
            GVariantBuilder stream;
            g_variant_builder_init(&stream, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&stream, "{sv}", "size", g_variant_new("(ii)", 1920, 1080));
            GVariantBuilder streams;
            g_variant_builder_init(&streams, G_VARIANT_TYPE("a(ua{sv})"));
            // The "@" takes a dictionary that is already built. The result is a list with one
            // stream: node 42 with a size of 1920 by 1080.
            g_variant_builder_add(&streams, "(u@a{sv})", kNode, g_variant_builder_end(&stream));
            g_variant_builder_add(&results, "{sv}", "streams", g_variant_builder_end(&streams));
            if (call.portal == "RemoteDesktop")
                g_variant_builder_add(&results, "{sv}", "devices", g_variant_new_uint32(a.devices));
            if (a.newToken)
                g_variant_builder_add(&results, "{sv}", "restore_token",
                                      g_variant_new_string(a.newToken->c_str()));
        }
        g_variant_unref(options);
        // The method reply goes out before the signal on the same connection, so the client sees
        // them in that order. The signal follows at once and is sent to the caller alone, so a
        // client that subscribed only after the reply could miss it.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
        g_dbus_connection_emit_signal(
            bus, sender, request.c_str(), "org.freedesktop.portal.Request", "Response",
            g_variant_new("(u@a{sv})", response, g_variant_builder_end(&results)), nullptr);
    }

    // Constant after construction, so the loop's thread reads it without the lock; m_lock guards
    // m_calls.
    const Answers m_answers;
    GMainContext* m_context;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_bus = nullptr;
    GDBusNodeInfo* m_node = nullptr;
    std::vector<guint> m_objects;
    bool m_ready = false;
    mutable std::mutex m_lock;
    std::vector<Call> m_calls;
    std::thread m_thread;
};

// A private bus with the stand-in portal on it, the session bus of the test while it lasts.
class PortalShareTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so no test opens a share without a
    // bus.
    void SetUp() override {
        if (!m_bus.Ready())
            GTEST_SKIP() << "dbus-daemon cannot start here";
    }

    // Opens a share of `kind` with the stand-in answering as `answers` says; the problem when it fails.
    std::optional<PortalSession::Share> Open(PortalSession::Kind kind, const Answers& answers,
                                             std::string& problem, ShareAsk ask = ShareAsk::Dialog) {
        StandInPortal portal(m_bus.Address(), answers);
        EXPECT_TRUE(portal.Ready());
        std::optional<PortalSession::Share> share;
        {
            PortalSession session;
            std::optional<PortalSession::Offer> offer;
            if (session.ConnectBus(problem) && (offer = session.ReadOffer(problem)))
                share = OpenShare(session, kind, *offer, m_token, problem, ask);
        }
        // Replaces the calls of the previous start, so the rows of a table do not add up.
        m_calls = portal.Calls();
        return share;
    }

    // The order of these members matters: the bus needs its folder, and the environment variable
    // needs the bus's address. They are destroyed in reverse, so the guard on the variable goes
    // before the bus.
    TempFolder m_folder;
    PrivateBus m_bus{m_folder.Path().string()};
    const ScopedEnv m_address{"DBUS_SESSION_BUS_ADDRESS", m_bus.Address()};
    TempFolder m_state;
    const RestoreTokenFile m_token{m_state.Path().string(), "token"};
    std::vector<Call> m_calls;
};

// Writes the calls as one line for failure messages, such as "ScreenCast.SelectSources persist 2
// token t0; ".
std::string Describe(const std::vector<Call>& calls) {
    std::string text;
    for (const Call& c : calls)
        text += c.portal + "." + c.method +
                (c.persistMode ? " persist " + std::to_string(*c.persistMode) : "") +
                (c.restoreToken ? " token " + *c.restoreToken : "") + "; ";
    return text;
}

TEST_F(PortalShareTest, TheWatchingTokenIsKeptAndDroppedOnlyWhenRefused) {
    struct Case {
        const char* what;
        std::string kept; // the token file before the start, empty for none
        Answers answers;
        bool shared;
        // An empty entry is a SelectSources call without a token, not a missing call. {"t0",
        // nullopt} therefore reads as two calls: one with the kept token, then one without.
        std::vector<std::optional<std::string>> tokensAsked; // SelectSources' restore tokens, in order
        std::string keptAfter;
    };
    Answers gives;
    gives.newToken = "t1";
    Answers givesNone;
    // Still holds the new token "t1", so this row shows that a token sent with a declined answer
    // does not replace "t0".
    Answers declines = gives;
    declines.startResponse = kCancelled;
    Answers refuses = gives;
    refuses.refusesTokens = true;
    Answers refusesAndGivesNone = refuses;
    refusesAndGivesNone.newToken.reset();
    Answers oldPortal = gives;
    oldPortal.screenCastVersion = 3;
    oldPortal.newToken.reset();
    const Case cases[] = {
        {"the first start keeps the portal's token", "", gives, true, {std::nullopt}, "t1"},
        {"a later start passes it on and keeps the new one", "t0", gives, true, {"t0"}, "t1"},
        {"a start that gives none back drops the old", "t0", givesNone, true, {"t0"}, ""},
        {"a declined dialog keeps the token", "t0", declines, false, {"t0"}, "t0"},
        {"a refused token is dropped and the share asked afresh",
         "t0",
         refuses,
         true,
         {"t0", std::nullopt},
         "t1"},
        {"a refused token is not kept for the next start",
         "t0",
         refusesAndGivesNone,
         true,
         {"t0", std::nullopt},
         ""},
        {"a portal that cannot keep answers is not asked to", "t0", oldPortal, true, {std::nullopt}, "t0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one token file, so each sets its starting state and does not inherit what
        // the row before left.
        if (c.kept.empty())
            m_token.Remove();
        else
            m_token.Write(c.kept);
        std::string problem;
        const auto share = Open(PortalSession::Kind::ScreenCast, c.answers, problem);
        EXPECT_EQ(share.has_value(), c.shared) << problem;
        if (share)
            EXPECT_EQ(share->node, kNode);
        else
            EXPECT_EQ(problem, "The screen share was declined in the desktop's dialog.");
        std::vector<std::optional<std::string>> asked;
        for (const Call& call : m_calls) {
            EXPECT_EQ(call.portal, "ScreenCast") << Describe(m_calls);
            if (call.method == "SelectSources") {
                asked.push_back(call.restoreToken);
                // The persist mode is expected on each SelectSources, the second try after a
                // refusal included; otherwise the fresh share would bring no token to keep. Below
                // version 4 the option must be absent.
                EXPECT_EQ(call.persistMode,
                          c.answers.screenCastVersion >= 4 ? std::optional(2u) : std::nullopt);
            }
        }
        EXPECT_EQ(asked, c.tokensAsked) << Describe(m_calls);
        // Checked after the start has ended. With the old portal "t0" stays although the share was
        // had without it, since that portal never judged the token.
        EXPECT_EQ(m_token.Read(), c.keptAfter);
    }
}

// Opening the share again with no one to answer a dialog: only the kept token can do it.
TEST_F(PortalShareTest, AShareOpenedAgainWithoutADialogNeedsTheKeptToken) {
    struct Case {
        const char* what;
        std::string kept;
        Answers answers;
        std::vector<std::optional<std::string>> tokensAsked;
        std::string problem; // empty: shared
        std::string keptAfter;
    };
    Answers gives;
    gives.newToken = "t1";
    Answers refuses = gives;
    refuses.refusesTokens = true;
    const Case cases[] = {
        {"the kept token opens it", "t0", gives, {"t0"}, "", "t1"},
        {"without a token nothing is asked", "", gives, {}, "No permission to share the screen is kept.", ""},
        {"a refused token is dropped, and the dialog not shown", "t0", refuses, {"t0"}, "refused", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kept.empty())
            m_token.Remove();
        else
            m_token.Write(c.kept);
        std::string problem;
        const auto share = Open(PortalSession::Kind::ScreenCast, c.answers, problem, ShareAsk::KeptOnly);
        EXPECT_EQ(share.has_value(), c.problem.empty()) << problem;
        // "refused" is a marker in the table, not the expected sentence. The text may carry the
        // portal's own error, so any sentence will do.
        if (c.problem == "refused") {
            EXPECT_FALSE(problem.empty());
        } else if (!c.problem.empty()) {
            EXPECT_EQ(problem, c.problem);
        }
        std::vector<std::optional<std::string>> asked;
        for (const Call& call : m_calls)
            if (call.method == "SelectSources")
                asked.push_back(call.restoreToken);
        // For a refused token the list is {"t0"} alone: a second call without a token, as in the
        // test above, would have brought up the dialog.
        EXPECT_EQ(asked, c.tokensAsked) << Describe(m_calls);
        EXPECT_EQ(m_token.Read(), c.keptAfter);
    }
}

TEST_F(PortalShareTest, RemoteControlIsASessionOfItsOwn) {
    struct Case {
        const char* what;
        Answers answers;
        std::string problem; // empty where the share is had
        std::vector<std::string> calls;
    };
    Answers plain;
    // Version 1 is given a token to return as well, so the final check shows that it is ignored
    // and not merely absent.
    plain.newToken = "r1";
    Answers noPointer = plain;
    noPointer.devices = 1;
    Answers noRemote = plain;
    noRemote.remoteDesktop = false;
    Answers keeps = plain;
    keeps.remoteDesktopVersion = 2;
    Answers declines = keeps;
    declines.startResponse = kCancelled;
    // The screen source is selected through the ScreenCast interface in the middle of the remote
    // session, after the devices and before the one Start, which covers both.
    const std::vector<std::string> all = {"RemoteDesktop.CreateSession", "RemoteDesktop.SelectDevices",
                                          "ScreenCast.SelectSources", "RemoteDesktop.Start"};
    // The last two rows expect no calls: a missing pointer or interface has to be found from the
    // offer, before a session is created or a dialog can appear.
    const Case cases[] = {
        // The portal's first remote desktop keeps no answer: its token is neither asked for nor kept.
        {"version 1", plain, "", all},
        {"version 2 keeps its answer", keeps, "", all},
        {"declined, which keeps no token", declines,
         "Remote interaction was declined in the desktop's dialog; autoplay needs it to click.", all},
        {"no pointer offered", noPointer, "The desktop portal offers no remote pointer.", {}},
        {"no remote desktop at all", noRemote, "The desktop portal offers no remote control (", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_token.Remove();
        std::string problem;
        const auto share = Open(PortalSession::Kind::RemoteDesktop, c.answers, problem);
        EXPECT_EQ(share.has_value(), c.problem.empty()) << problem;
        // A prefix is compared because the sentence for a missing interface goes on with a detail
        // after its parenthesis. An empty prefix matches anything, so for the shared rows the
        // check above is the one that counts.
        EXPECT_TRUE(problem.starts_with(c.problem)) << problem;
        std::vector<std::string> calls;
        for (const Call& call : m_calls)
            calls.push_back(call.portal + "." + call.method);
        EXPECT_EQ(calls, c.calls);
        const bool persists = c.answers.remoteDesktopVersion >= 2;
        for (const Call& call : m_calls) {
            // The screen-cast half of a remote session keeps nothing of its own.
            const bool asks = persists && call.method == "SelectDevices";
            EXPECT_EQ(call.persistMode.has_value(), asks) << Describe(m_calls);
        }
        // "r1" is kept only when the version can persist and the share was granted. The declined
        // row uses version 2 and is sent "r1" too, yet has to leave the file empty.
        EXPECT_EQ(m_token.Read(), persists && share ? "r1" : "");
    }
}

TEST(RestoreTokenFile, KeepsOneTokenAndForgetsIt) {
    TempFolder state;
    // Neither of the two nested folders exists yet, so the first write has to create both, while
    // the read before it has to give an empty token without failing.
    const std::string folder = (state.Path() / "made" / "here").string();
    const RestoreTokenFile token(folder, "token");
    EXPECT_EQ(token.Read(), "");
    token.Write("first");
    token.Write("second");
    EXPECT_EQ(token.Read(), "second");
    token.Remove();
    EXPECT_EQ(token.Read(), "");
    token.Remove(); // nothing to forget is no fault
    // Without a state folder nothing is kept, and nothing is written anywhere.
    const RestoreTokenFile nowhere("", "token");
    nowhere.Write("lost");
    EXPECT_EQ(nowhere.Read(), "");
}

} // namespace
