// The portal desktop's start without the pieces it needs: each missing piece ends in one sentence that
// names it, at once, and the folder for the share's restore token follows the XDG rules.
#include "platform/wayland/portal_desktop.h"
#include "support/private_bus.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Connects with a fresh, empty state folder and hands back the sentence left in `problem`. The
// null check is an EXPECT, so a connection that succeeds fails the test and the callers still get
// the text to compare.
std::string ProblemOfConnect() {
    TempFolder state;
    std::string problem;
    EXPECT_EQ(PortalDesktop::Connect(state.Path().string(), problem), nullptr);
    return problem;
}

TEST(PortalDesktop, StateFolderFollowsTheXdgRules) {
    struct Case {
        std::optional<std::string> stateHome;
        std::optional<std::string> home;
        const char* expected;
    };
    // An absent value means the variable is unset and "" means it is set but empty. Both fall back
    // to the home folder, and with neither variable the answer is an empty string, not a relative
    // path.
    const Case cases[] = {
        {"/var/state", "/home/a", "/var/state/twinfold-aide"},
        {std::nullopt, "/home/a", "/home/a/.local/state/twinfold-aide"},
        {"", "/home/a", "/home/a/.local/state/twinfold-aide"},
        // A relative XDG path is invalid and ignored.
        {"state", "/home/a", "/home/a/.local/state/twinfold-aide"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const ScopedEnv stateHome("XDG_STATE_HOME", c.stateHome);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(PortalDesktop::DefaultStateFolder(), c.expected)
            << c.stateHome.value_or("(unset)") << ", " << c.home.value_or("(unset)");
    }
}

TEST(PortalDesktop, WithoutASessionBusSaysSoInOneSentence) {
    TempFolder folder;
    // Nothing listens at this path in the new folder, so the failure comes from the connection
    // itself.
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.File("no-bus"));
    const auto started = std::chrono::steady_clock::now();
    const std::string problem = ProblemOfConnect();
    // The bound catches a wait for a reply that cannot come; a D-Bus call commonly waits about 25
    // seconds by default.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(problem.starts_with("Cannot connect to the D-Bus session bus (")) << problem;
    EXPECT_TRUE(problem.ends_with(").")) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
}

TEST(PortalDesktop, WithoutAPortalOnTheBusSaysSo) {
    TempFolder folder;
    PrivateBus bus(folder.Path().string());
    if (!bus.Ready())
        GTEST_SKIP() << "dbus-daemon cannot start here";
    // The bus itself answers here, unlike in the test above, so the sentence has to blame the
    // missing portal and not the connection.
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    const std::string problem = ProblemOfConnect();
    EXPECT_TRUE(problem.starts_with("No desktop portal with screen sharing answers on the session bus "
                                    "(xdg-desktop-portal with the GNOME or KDE backend): "))
        << problem;
    EXPECT_TRUE(problem.ends_with(".")) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
}

} // namespace
