// The desktop services on the session bus beside the screen: the idle inhibit that keeps the screen
// awake while autoplay runs, and the desktop notification, against stand-ins on a private bus.
#include "platform/bus_idle_inhibitor.h"
#include "platform/desktop_notifications.h"
#include "support/bus_mock.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kNotifications = "org.freedesktop.Notifications";

// The calls of `mock` whose method is `method` (the property reads of the start-up choice left out).
std::vector<std::string> CallsOf(const BusMock& mock, const std::string& method) {
    std::vector<std::string> calls;
    for (const std::string& call : mock.Calls())
        if (call == method || call.starts_with(method + " "))
            calls.push_back(call);
    return calls;
}

TEST(SessionServicesWithoutABus, NothingIsHeldOrShownAndEachSaysWhy) {
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt); // no user bus socket, and no bus started
    auto inhibitor = BusIdleInhibitor::Open(true);
    EXPECT_EQ(inhibitor->Route(), InhibitRoute::None);
    EXPECT_FALSE(inhibitor->Hold());
    EXPECT_EQ(inhibitor->Words(), "nothing keeps the screen awake: No D-Bus session bus is there "
                                  "(DBUS_SESSION_BUS_ADDRESS is not set).");
    DesktopNotifications notifications;
    std::string problem;
    EXPECT_FALSE(notifications.Send("Autoplay stopped", "body", problem));
    EXPECT_EQ(problem, "No D-Bus session bus is there (DBUS_SESSION_BUS_ADDRESS is not set).");
}

// A private bus as the session's for one test, with the stand-ins it starts.
class SessionServices : public testing::Test {
protected:
    void SetUp() override {
        if (!DbusmockInstalled())
            GTEST_SKIP() << "python3-dbusmock is not installed (./scripts/deps.sh installs it)";
        m_bus = std::make_unique<PrivateBus>(m_folder.Path());
        if (!m_bus->Ready())
            GTEST_SKIP() << "dbus-daemon cannot start here";
        m_address.emplace("DBUS_SESSION_BUS_ADDRESS", m_bus->Address());
    }

    // Starts a stand-in; the test fails when it does not come up.
    BusMock& Start(const char* name, const std::string& templ, const std::string& parameters = {}) {
        const std::string log = m_folder.File(std::string(name) + std::to_string(m_mocks.size()) + ".log");
        m_mocks.push_back(std::make_unique<BusMock>(*m_bus, name, templ, log, parameters));
        EXPECT_TRUE(m_mocks.back()->Ready()) << name << " did not come up";
        return *m_mocks.back();
    }
    BusMock& StartScreenSaver() { return Start(kScreenSaver, MockTemplate("screen_saver.py")); }
    BusMock& StartPortal(bool refuse = false) {
        return Start(kPortal, MockTemplate("inhibit_portal.py"), refuse ? R"({"refuse": true})" : "");
    }

    TempFolder m_folder;
    std::unique_ptr<PrivateBus> m_bus;
    std::optional<ScopedEnv> m_address;
    std::vector<std::unique_ptr<BusMock>> m_mocks;
};

TEST_F(SessionServices, TheChoiceTakesOnlyAServiceThatReallyInhibits) {
    // Without a service, and with a portal that has nothing behind it (GTK's backend answers success
    // there), nothing is held, and the words say why.
    auto none = BusIdleInhibitor::Open(true);
    EXPECT_EQ(none->Route(), InhibitRoute::None);
    EXPECT_FALSE(none->Hold());
    EXPECT_NE(none->Words().find("no screen saver"), std::string::npos) << none->Words();

    BusMock& portal = StartPortal();
    auto unbacked = BusIdleInhibitor::Open(true);
    EXPECT_EQ(unbacked->Route(), InhibitRoute::None);
    EXPECT_NE(unbacked->Words().find("portal takes an inhibit, but no screen saver"), std::string::npos)
        << unbacked->Words();

    StartScreenSaver();
    struct Case {
        bool preferPortal;
        InhibitRoute route;
    };
    for (const Case c : {Case{true, InhibitRoute::Portal}, Case{false, InhibitRoute::ScreenSaver}}) {
        SCOPED_TRACE(c.preferPortal ? "Wayland" : "X11");
        EXPECT_EQ(BusIdleInhibitor::Open(c.preferPortal)->Route(), c.route);
    }
    // Where the portal is gone, the screen saver serves a Wayland desktop too.
    portal.Stop();
    EXPECT_EQ(BusIdleInhibitor::Open(true)->Route(), InhibitRoute::ScreenSaver);
}

TEST_F(SessionServices, TheScreenSaverIsHeldOnceAndReleasedWithItsCookie) {
    BusMock& saver = StartScreenSaver();
    auto inhibitor = BusIdleInhibitor::Open(false);
    ASSERT_EQ(inhibitor->Route(), InhibitRoute::ScreenSaver);
    EXPECT_FALSE(inhibitor->Holding());
    EXPECT_TRUE(inhibitor->Hold());
    EXPECT_TRUE(inhibitor->Hold()); // held already: not asked again
    EXPECT_TRUE(inhibitor->Holding());
    EXPECT_EQ(
        CallsOf(saver, "Inhibit"),
        std::vector<std::string>{"Inhibit \"Twinfold Aide\" \"Autoplay is playing the game unattended\""});
    inhibitor->Release();
    inhibitor->Release();
    EXPECT_FALSE(inhibitor->Holding());
    EXPECT_EQ(CallsOf(saver, "UnInhibit"), std::vector<std::string>{"UnInhibit 42"});

    // A second hold takes a new cookie, and the inhibitor's end lets it go.
    EXPECT_TRUE(inhibitor->Hold());
    inhibitor.reset();
    EXPECT_EQ(CallsOf(saver, "UnInhibit"), (std::vector<std::string>{"UnInhibit 42", "UnInhibit 43"}));
}

TEST_F(SessionServices, AScreenSaverThatLeftTheBusIsOneSentenceNotAHold) {
    BusMock& saver = StartScreenSaver();
    auto inhibitor = BusIdleInhibitor::Open(false);
    saver.Stop();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(inhibitor->Hold());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_FALSE(inhibitor->Holding());
    EXPECT_NE(inhibitor->Words().find(", but the screen saver did not take the inhibit ("), std::string::npos)
        << inhibitor->Words();
    inhibitor->Release(); // nothing to release, nothing sent
}

TEST_F(SessionServices, ThePortalInhibitsIdlingAndClosesItsRequest) {
    StartScreenSaver(); // what the portal's backend hands the inhibit on to
    BusMock& portal = StartPortal();
    auto inhibitor = BusIdleInhibitor::Open(true);
    ASSERT_EQ(inhibitor->Route(), InhibitRoute::Portal);
    EXPECT_TRUE(inhibitor->Hold());
    EXPECT_TRUE(inhibitor->Holding());
    const auto inhibits = CallsOf(portal, "Inhibit");
    ASSERT_EQ(inhibits.size(), 1u);
    // No parent window, the idle flag alone, and the reason shown in the desktop's list of inhibits.
    EXPECT_TRUE(inhibits[0].starts_with("Inhibit \"\" 8 ")) << inhibits[0];
    EXPECT_NE(inhibits[0].find("Autoplay is playing the game unattended"), std::string::npos) << inhibits[0];
    EXPECT_TRUE(CallsOf(portal, "Close").empty());
    inhibitor->Release();
    EXPECT_EQ(CallsOf(portal, "Close").size(), 1u);
    EXPECT_FALSE(inhibitor->Holding());
}

TEST_F(SessionServices, APortalThatRefusesHoldsNothing) {
    StartScreenSaver();
    StartPortal(true);
    auto inhibitor = BusIdleInhibitor::Open(true);
    ASSERT_EQ(inhibitor->Route(), InhibitRoute::Portal);
    EXPECT_FALSE(inhibitor->Hold());
    EXPECT_FALSE(inhibitor->Holding());
    EXPECT_NE(inhibitor->Words().find("refused"), std::string::npos) << inhibitor->Words();
}

TEST_F(SessionServices, ANotificationCarriesItsSummaryAndBody) {
    BusMock& daemon = Start(kNotifications, "notification_daemon");
    DesktopNotifications notifications;
    std::string problem;
    EXPECT_TRUE(notifications.Send("Autoplay stopped", "The play time is over. Won 2 of 3 games.", problem))
        << problem;
    const auto notes = CallsOf(daemon, "Notify");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].starts_with("Notify \"Twinfold Aide\" 0 \"twinfold-aide\" \"Autoplay stopped\" "
                                     "\"The play time is over. Won 2 of 3 games.\""))
        << notes[0];
}

TEST_F(SessionServices, WithoutANotificationServiceSendingSaysSoAtOnce) {
    DesktopNotifications notifications;
    std::string problem;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(notifications.Send("Autoplay stopped", "body", problem));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(problem.starts_with("No desktop notification could be shown (")) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    // A service that comes later is found.
    BusMock& daemon = Start(kNotifications, "notification_daemon");
    EXPECT_TRUE(notifications.Send("Autoplay stopped", "body", problem)) << problem;
    EXPECT_EQ(CallsOf(daemon, "Notify").size(), 1u);
}

} // namespace
