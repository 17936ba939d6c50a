// The main window with its tray icon on a private X server with a window manager (openbox) and a tray
// host (trayer): minimised the way the window manager's button does it, brought back by a real double
// click on the icon (XTest). The window manager runs before the program starts, as on a desktop.
#include "platform/fake/fake_desktop.h"
#include "platform/x11/x11_desktop.h"
#include "support/temp_folder.h"
#include "tests/ui/private_xserver_main.h"
#include "tests/xserver/xcb_support.h"
#include "tests/xserver/xvfb_server.h"
#include "ui/main_window.h"
#include "ui/system_tray.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

namespace {

XvfbServer* s_server = nullptr;

// A connection of the test's own to the private server.
using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

Connection Connect() {
    return Connection(xcb_connect(s_server->Display().c_str(), nullptr), &xcb_disconnect);
}

xcb_window_t WindowId(const QWidget& window) {
    return static_cast<xcb_window_t>(window.windowHandle()->winId());
}

// Asks the window manager to minimise `window`, as its title bar's button does (and xdotool's
// windowminimize): the window hears of it once the window manager has done it.
void AskToMinimise(const QWidget& window) {
    const Connection connection = Connect();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = WindowId(window);
    message.type = InternAtom(connection.get(), "WM_CHANGE_STATE");
    message.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_send_event(connection.get(), 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // A round trip before the connection closes: closed at once, it may take the request with it.
    RoundTrip(connection.get());
}

// What the X server says of `window`'s frame, for a failure's message: whether the window manager has
// reparented it, the extents it published, what Qt makes of them and whether the helpers still run.
std::string FrameFacts(const QWidget& window) {
    const Connection connection = Connect();
    const xcb_window_t id = WindowId(window);
    std::string facts = "gone from the server";
    if (const auto tree =
            OwnReply(xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), id), nullptr)))
        facts = tree->parent == tree->root ? "a child of the root" : "reparented";
    const auto extents = OwnReply(xcb_get_property_reply(
        connection.get(),
        xcb_get_property(connection.get(), 0, id, InternAtom(connection.get(), "_NET_FRAME_EXTENTS"),
                         XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    facts += ", frame extents";
    if (extents && xcb_get_property_value_length(extents.get()) == 4 * sizeof(uint32_t)) {
        const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
        for (int i = 0; i < 4; ++i)
            facts += " " + std::to_string(value[i]);
    } else {
        facts += " unset";
    }
    const QMargins margins = window.windowHandle()->frameMargins();
    facts += ", Qt's margins " + std::to_string(margins.left()) + " " + std::to_string(margins.right()) +
             " " + std::to_string(margins.top()) + " " + std::to_string(margins.bottom());
    const std::string gone = s_server->Gone();
    return facts + (gone.empty() ? "" : "; " + gone);
}

class WindowTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (s_server == nullptr)
            GTEST_SKIP() << "no private X server";
        std::string problem;
        m_input = X11Desktop::Connect(s_server->Display().c_str(), problem);
        ASSERT_NE(m_input, nullptr) << problem;
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
            << "trayer did not take the tray";
    }

    // The window, shown and framed by the window manager, with `settings` as its settings file.
    std::unique_ptr<MainWindow> OpenWindow(const std::string& settings) {
        WriteFile(m_folder.File("Twinfold.ini"), settings);
        auto window = std::make_unique<MainWindow>(m_desktop, MainController::Options{},
                                                   std::make_unique<Config>(m_folder.File("Twinfold.ini")));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The frame as Qt's window has it from the window manager; the widget's copy of it is refreshed
        // only when the window moves.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windowHandle()->frameMargins().isNull(); }, 15000))
            << "not framed by the window manager: " << FrameFacts(*window);
        return window;
    }

    // The icon's place on the screen once the tray host has embedded and placed it.
    QRect IconPlace(const SystemTray& tray) {
        QRect place;
        const bool placed = QTest::qWaitFor(
            [&] {
                place = tray.Icon()->geometry();
                return place.isValid() && place.width() > 1 && place.topLeft() != QPoint(0, 0);
            },
            10000);
        return placed ? place : QRect();
    }

    void DoubleClick(QPoint at) {
        m_input->MovePointer({at.x(), at.y()});
        QTest::qWait(50);
        for (int i = 0; i < 2; ++i) {
            m_input->PressButton(MouseButton::Primary);
            QTest::qWait(30);
            m_input->ReleaseButton(MouseButton::Primary);
            QTest::qWait(30);
        }
    }

    FakeDesktop m_desktop; // the game is looked for here; the clicks go to the X server
    TempFolder m_folder;
    std::unique_ptr<X11Desktop> m_input;
};

TEST_F(WindowTrayTest, MinimisedItGoesToTheTrayAndADoubleClickBringsItBack) {
    const auto window = OpenWindow("[OPTIONS]\nMinimizeToTray=1\n");
    EXPECT_TRUE(window->Tray().IsShown()) << "the option keeps the icon in the tray";
    EXPECT_EQ(window->Tray().Icon()->toolTip(), "Twinfold Aide");
    const QRect place = IconPlace(window->Tray());
    ASSERT_TRUE(place.isValid()) << "the icon was not embedded";
    // It opens with its frame against the right edge of the work area, whatever the order in which
    // the window manager framed and placed it.
    const int right = window->screen()->availableGeometry().right();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->windowHandle()->frameGeometry().right() == right; }, 5000))
        << "the frame ends at x " << window->windowHandle()->frameGeometry().right() << ", the work area at "
        << right;
    const QPoint at = window->windowHandle()->framePosition();

    AskToMinimise(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000)) << "not hidden in the tray";
    EXPECT_TRUE(window->Tray().IsShown());

    DoubleClick(place.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible() && !window->isMinimized(); }, 5000));
    EXPECT_TRUE(window->Tray().IsShown()) << "the icon stays while the option is on";
    EXPECT_EQ(window->windowHandle()->framePosition(), at);
}

TEST_F(WindowTrayTest, TurnedOffTheOptionTakesTheIconAwayAndMinimisingGoesToTheTaskbar) {
    const auto window = OpenWindow("[OPTIONS]\nMinimizeToTray=1\n");
    ASSERT_TRUE(window->Tray().IsShown());
    Settings settings = window->GetSettings();
    settings.minimizeToTray = 0;
    window->SetSettings(settings);
    window->ApplySettings(false);
    EXPECT_FALSE(window->Tray().IsShown()) << "at once, while the window shows";

    AskToMinimise(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 5000));
    QTest::qWait(300);
    EXPECT_TRUE(window->isVisible()) << "minimised, not hidden";
    EXPECT_FALSE(window->Tray().IsShown());
}

} // namespace

int main(int argc, char** argv) {
    return RunTestsOnPrivateXServer(
        argc, argv,
        {.name = "window tray tests",
         .windowManager = true,
         .trayHost = {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width",
                      "120", "--height", "32"}},
        s_server);
}
