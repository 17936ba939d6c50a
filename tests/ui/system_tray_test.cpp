// The tray icon on a private X server with a real tray host (trayer), clicked with real input events
// (XTest). Each test runs in its own process on its own server, started by main below.
#include "platform/x11/x11_desktop.h"
#include "support/fake_services.h"
#include "tests/ui/private_xserver_main.h"
#include "tests/xserver/xvfb_server.h"
#include "ui/icons.h"
#include "ui/system_tray.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

XvfbServer* s_server = nullptr;

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (s_server == nullptr)
            GTEST_SKIP() << "no private X server";
        std::string problem;
        m_input = X11Desktop::Connect(s_server->Display().c_str(), problem);
        ASSERT_NE(m_input, nullptr) << problem;
    }

    // Starts the tray host and waits until Qt sees it.
    void StartTrayHost() {
        ASSERT_NE(s_server->Spawn({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                   "--width", "120", "--height", "32", "--SetDockType", "false"}),
                  0);
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
            << "trayer did not take the tray";
    }

    // The icon's place on the screen once the tray host has embedded it and placed it in its panel
    // (until then Qt reports it at the origin); an empty rectangle when that does not happen.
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

    void Click(QPoint at, MouseButton button, int times = 1) {
        m_input->MovePointer({at.x(), at.y()});
        QTest::qWait(50);
        for (int i = 0; i < times; ++i) {
            m_input->PressButton(button);
            QTest::qWait(30);
            m_input->ReleaseButton(button);
            QTest::qWait(30);
        }
        QTest::qWait(200);
    }

    std::unique_ptr<X11Desktop> m_input;
};

TEST_F(TrayTest, WithoutATrayHostTheIconIsRefusedAndMinimisingSaysWhy) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    SystemTray tray;
    EXPECT_FALSE(tray.Create("Twinfold Aide", QIcon(icon::kProgram)));
    EXPECT_FALSE(tray.IsEnabled());
    tray.ShowIcon();
    EXPECT_FALSE(tray.IsShown());
    EXPECT_EQ(DecideMinimize(true, tray.IsEnabled()), MinimizeTo::TaskbarNoTray);
    EXPECT_EQ(NoTrayRefusal(), "No system tray runs on this desktop: minimised to the taskbar instead.");
    EXPECT_EQ(DecideMinimize(true, true), MinimizeTo::Tray);
    EXPECT_EQ(DecideMinimize(false, true), MinimizeTo::Taskbar);
    EXPECT_EQ(DecideMinimize(false, false), MinimizeTo::Taskbar);
}

TEST_F(TrayTest, DoubleClickRestoresAndTheRightClickMenuOffersRestoreOptionsExit) {
    StartTrayHost();
    SystemTray tray;
    ASSERT_TRUE(tray.Create("Twinfold Aide", QIcon(icon::kProgram)));
    EXPECT_TRUE(tray.IsShown());
    EXPECT_EQ(tray.Icon()->toolTip(), "Twinfold Aide");
    const QRect place = IconPlace(tray);
    ASSERT_TRUE(place.isValid()) << "the icon was not embedded";

    QSignalSpy restore(&tray, &SystemTray::restoreRequested);
    QSignalSpy options(&tray, &SystemTray::optionsRequested);
    QSignalSpy exit(&tray, &SystemTray::exitRequested);
    Click(place.center(), MouseButton::Primary, 2);
    EXPECT_EQ(restore.count(), 1);

    Click(place.center(), MouseButton::Secondary);
    QMenu* menu = tray.Menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000)) << "no menu on the right click";
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, QStringList({"&Restore", "-", "&Options...", "&Statistics...", "-", "&Exit"}));
    ASSERT_NE(menu->defaultAction(), nullptr); // the default item is drawn in bold
    EXPECT_EQ(menu->defaultAction()->text(), "&Restore");
    // The menu opens at the pointer, which is over the icon.
    EXPECT_LE((menu->geometry().center() - place.center()).manhattanLength(),
              menu->width() + menu->height() + place.width());

    QAction* optionsItem = menu->actions().at(2);
    Click(menu->mapToGlobal(menu->actionGeometry(optionsItem).center()), MouseButton::Primary);
    EXPECT_EQ(options.count(), 1);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(restore.count(), 1);
    EXPECT_EQ(exit.count(), 0);
}

TEST_F(TrayTest, HideAndShowTheIcon) {
    StartTrayHost();
    SystemTray tray;
    ASSERT_TRUE(tray.Create("Twinfold Aide", QIcon(icon::kProgram)));
    tray.ShowIcon(); // shown already: nothing changes
    EXPECT_TRUE(tray.IsShown());
    tray.HideIcon();
    tray.HideIcon();
    EXPECT_FALSE(tray.IsShown());
    EXPECT_FALSE(tray.Icon()->isVisible());
    tray.ShowIcon();
    EXPECT_TRUE(tray.IsShown());
    EXPECT_TRUE(IconPlace(tray).isValid());
}

// While the icon is shown the user looks there: a stop notice is its message. Hidden (the window is
// on the taskbar), the notice goes to the desktop's notification service.
TEST_F(TrayTest, StopNoticesGoByTheIconWhileItIsShownElseToTheDesktop) {
    const StopNotice notice{"Autoplay stopped", "The play time is over. Won 1 of 2 games."};
    SystemTray tray;
    TrayStopNotifier notices(tray);
    std::string problem;
    EXPECT_FALSE(notices.Notify(notice, problem)) << "neither an icon nor a notification service";
    EXPECT_TRUE(problem.starts_with("No desktop notification could be shown")) << problem;

    FakeNotifier desktop;
    notices.SetDesktopNotifier(&desktop);
    StartTrayHost();
    ASSERT_TRUE(tray.Create("Twinfold Aide", QIcon(icon::kProgram)));
    tray.HideIcon();
    EXPECT_TRUE(notices.Notify(notice, problem));
    ASSERT_EQ(desktop.notices.size(), 1u);
    EXPECT_EQ(desktop.notices[0], notice);

    tray.ShowIcon();
    ASSERT_TRUE(IconPlace(tray).isValid()) << "the icon was not embedded";
    EXPECT_TRUE(notices.Notify(notice, problem));
    EXPECT_EQ(desktop.notices.size(), 1u) << "the icon's message, not the desktop's";
    const bool balloon = QTest::qWaitFor(
        [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QBalloonTip") && w->isVisible())
                    return true;
            return false;
        },
        3000);
    EXPECT_TRUE(balloon) << "no message by the icon";
}

} // namespace

int main(int argc, char** argv) {
    return RunTestsOnPrivateXServer(argc, argv,
                                    {.name = "tray tests", .windowManager = false, .trayHost = {}}, s_server);
}
