// The main window's menus, options, tray behaviour, ticker strip and bug report as they are wired into
// it, on Qt's offscreen platform with the in-memory desktop. The tray with a real tray host is in
// system_tray_test.cpp; the whole program with real input in tests/e2e/menus.test.mjs.
#include "support/temp_folder.h"
#include "tests/history/history_fixture.h"
#include "tests/ui/controller_fixture.h"
#include "tests/ui/ticker_server.h"
#include "ui/about_dialog.h"
#include "ui/main_menus.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/skin_panel.h"
#include "ui/statistics_window.h"
#include "ui/status_bar_ticker.h"
#include "ui/web_address.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {

namespace fs = std::filesystem;

// What the menu bar shows: "title: item=id, -, ... | title: ...".
std::string MenuBarText(QMenuBar& bar) {
    // The title's colon is written before its items are looked at, so a menu without items still
    // appears, as "&Rooms:". The test of the empty Rooms menu relies on that.
    std::string text;
    for (QAction* title : bar.actions()) {
        text += (text.empty() ? "" : " | ") + title->text().toStdString() + ":";
        bool first = true;
        for (QAction* item : title->menu()->actions()) {
            text += first ? " " : ", ";
            first = false;
            // A separator is written as "-" without a number, since it stands for no command.
            text += item->isSeparator()
                        ? std::string("-")
                        : item->text().toStdString() + "=" + std::to_string(item->data().toInt());
        }
    }
    return text;
}

// The menu bar's item with command `id`.
QAction* Item(QMenuBar& bar, int id) {
    // Separators are skipped, as they carry no command. A missing id is recorded as a failure and
    // gives null; the callers call trigger() on the result unchecked, so the id must be one that
    // the menus hold.
    for (QAction* title : bar.actions())
        for (QAction* item : title->menu()->actions())
            if (!item->isSeparator() && item->data().toInt() == id)
                return item;
    ADD_FAILURE() << "no menu item " << id;
    return nullptr;
}

// Runs `act` on the modal dialog that `open` brings up, once it is open. False when none opened.
template <class Dialog>
bool WhileOpen(const std::function<void()>& open, const std::function<void(Dialog&)>& act) {
    bool seen = false;
    // The timer has to be set before open(), because a modal dialog keeps open() from returning
    // until it closes. The dialog's own event loop then fires the timer, and `act` runs while
    // open() is still waiting. So `act` must close the dialog, by accept(), reject() or a button,
    // or the test hangs there.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            seen = true;
            act(*dialog);
        } else if (QApplication::activeModalWidget()) {
            // A modal of another type is closed without running `act`, so that open() can return;
            // `seen` stays false and the caller's check fails instead of the test hanging.
            QApplication::activeModalWidget()->close();
        }
    });
    open();
    return seen;
}

class WindowMenusTest : public ::testing::Test {
protected:
    // The settings file is written first, because the window is built on a Config of its own for
    // that path. Windows opened in one test share the file: a second call overwrites the text the
    // first window was opened with.
    std::unique_ptr<MainWindow> OpenWindow(const std::string& settingsText) {
        settings.Write(settingsText);
        auto window = std::make_unique<MainWindow>(desktop, MainController::Options{},
                                                   std::make_unique<Config>(settings.config.GetFilePath()));
        // Addresses are recorded instead of reaching a browser, so a test can check exactly what
        // would have been opened.
        window->Opener().SetHandler([this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        });
        return window;
    }

    // The windows are locals of the test bodies, so they are destroyed before this desktop and
    // before `opened`, which their URL handlers write to.
    FakeDesktop desktop;
    TempSettings settings;
    std::vector<std::string> opened; // what the desktop's URL handler was given
};

TEST_F(WindowMenusTest, TheMenuBarAndTheRoomsFromTheSettingsFile) {
    // Rooms are numbered from 50000 in the order of the file. The line without an equals sign
    // still takes a number, 50001, so the room after it gets 50002. In the last line the caption
    // ends at the first equals sign; the second belongs to the address.
    const auto window = OpenWindow("[ZorvikRooms]\r\nLobby=https://rooms.example/lobby\r\nNo address\r\n"
                                   "A=https://rooms.example/?a=b\r\n");
    EXPECT_EQ(MenuBarText(*window->menuBar()),
              "&Options: &Program options...=32771, &Statistics...=32773, -, Request a feature=32772"
              " | &Rooms: Lobby=50000, No address=50001, A=50002"
              " | &Help: &About...=57664, &Website=32839, &Instructions=32840, &Keyboard shortcuts...=32841, "
              "-, &Submit a bug report=32842");
    EXPECT_EQ(window->height(), 214 + window->menuBar()->sizeHint().height()) << "the window grew by the bar";

    // Without a rooms section the Rooms title stays in the bar with nothing under it.
    const auto bare = OpenWindow("[OPTIONS]\nPlaySpeed=3000\n");
    EXPECT_NE(MenuBarText(*bare->menuBar()).find("&Rooms: | &Help"), std::string::npos)
        << "an empty Rooms menu";
}

// Options > Statistics... and the tray's Statistics... open one window on the user's history, which
// a second opening reads again.
TEST_F(WindowMenusTest, StatisticsFromTheMenuAndTheTrayShowTheHistory) {
    const history_fixture::LocalZone utc;
    TempFolder data;
    // Set before the window is made, so that the history it looks up is the one in the temporary
    // folder and not that of the user running the tests.
    const history_fixture::ScopedVariable dataHome("XDG_DATA_HOME", data.Path().string());
    {
        HistoryStore store;
        ASSERT_TRUE(store.Open(HistoryStore::PathIn(data.Path().string()))) << store.Problem();
        ASSERT_TRUE(history_fixture::Write(store));
    }
    const auto window = OpenWindow("");
    Item(*window->menuBar(), command::kStatistics)->trigger();
    StatisticsWindow* statistics = window->Statistics();
    ASSERT_NE(statistics, nullptr);
    EXPECT_TRUE(statistics->isVisible());
    // The figures are not ready when the window shows, so each reading of the page has to wait for
    // them first.
    statistics->WaitForFigures();
    EXPECT_EQ(statistics->Page().Problem(), "");
    // The last row of the summary counts the six games written above; the one added below makes it
    // seven.
    EXPECT_EQ(statistics->Page().Summary().back().games, 6);

    {
        // The seventh game is written behind the window's back, through a store of the test's own.
        // The count can reach 7 only if the second opening goes back to the file.
        HistoryStore store;
        ASSERT_TRUE(store.Open(HistoryStore::PathIn(data.Path().string())));
        ASSERT_TRUE(store.AddGame(history_fixture::Games().front()));
    }
    statistics->close();
    emit window->Tray().statisticsRequested();
    EXPECT_EQ(window->Statistics(), statistics) << "one window";
    EXPECT_TRUE(statistics->isVisible());
    statistics->WaitForFigures();
    EXPECT_EQ(statistics->Page().Summary().back().games, 7) << "read again";
}

TEST_F(WindowMenusTest, RoomsPastTheLastAnsweredOneDoNothingHoweverMany) {
    // Room Ri sits at index i - 1, so rooms[2000] is R2001, the last one that is answered, and the
    // loop begins with R2002.
    std::string text = "[ZorvikRooms]\n";
    for (int i = 1; i <= 8000; ++i)
        text += "R" + std::to_string(i) + "=https://r/" + std::to_string(i) + "\n";
    settings.Write(text);
    const std::vector<RoomItem> rooms = BuildRoomItems(settings.config);
    ASSERT_EQ(rooms.size(), 8000u);
    EXPECT_EQ(DecideCommand(rooms[2000].id, rooms).address, "https://r/2001");
    for (std::size_t i = 2001; i < rooms.size(); ++i) {
        SCOPED_TRACE(rooms[i].caption);
        // Numbered on from 50000, room 7665 would have id 50000 + 7664 = 57664, which is the id of
        // About in the menu bar. An assertion, not an expectation, ends the test at the first
        // wrong room instead of reporting up to 5999 of them.
        ASSERT_EQ(DecideCommand(rooms[i].id, rooms).kind, MenuCommand::Kind::None); // room 7665 was About
    }
}

TEST_F(WindowMenusTest, ARoomOpensThroughTheUrlHandlerAndABadOneIsSaidOnTheStatusLine) {
    const auto window = OpenWindow("[ZorvikRooms]\nLobby=https://rooms.example/lobby\nNo address\n"
                                   "Local=file:///etc/passwd\n");
    Item(*window->menuBar(), kFirstRoomId)->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{"https://rooms.example/lobby"});

    // The second room has no address and the third has one that is not a web address. Both must be
    // refused, with the reason that CheckWebAddress gives for that very address.
    for (const int id : {kFirstRoomId + 1, kFirstRoomId + 2}) {
        SCOPED_TRACE(id);
        Item(*window->menuBar(), id)->trigger();
        // A room's id less the first id is its index: 50001 gives 1, the room without an address.
        const std::string address = window->Rooms().at(static_cast<std::size_t>(id - kFirstRoomId)).address;
        EXPECT_EQ(window->Skin().StatusText(0).toStdString(), CheckWebAddress(address).refusal);
    }
    EXPECT_EQ(opened.size(), 1u) << "refused addresses do not reach the handler";
}

TEST_F(WindowMenusTest, HelpItemsOpenThePagesThatComeWithTheProgram) {
    const auto window = OpenWindow("");
    // Only the end of each address is compared, since the folder in front of /share depends on
    // where the program stands.
    const std::pair<int, const char*> items[] = {
        {command::kWebsite, "/share/twinfold-aide/practice/index.html"},
        {command::kInstructions, "/share/twinfold-aide/guide.html"},
        {command::kRequestFeature, "/share/twinfold-aide/guide.html#feedback"},
    };
    for (const auto& [id, ending] : items) {
        SCOPED_TRACE(id);
        // Emptied for each item, so that the count of one below means this item opened exactly one
        // page.
        opened.clear();
        Item(*window->menuBar(), id)->trigger();
        ASSERT_EQ(opened.size(), 1u) << window->Skin().StatusText(0).toStdString();
        // rfind from position 0 can match only at the start, so this checks the prefix: the pages
        // are local files, not web pages.
        EXPECT_EQ(opened[0].rfind("file:///", 0), 0u) << opened[0];
        EXPECT_TRUE(opened[0].ends_with(ending)) << opened[0];
    }

    EXPECT_TRUE(WhileOpen<AboutDialog>([&] { Item(*window->menuBar(), command::kAbout)->trigger(); },
                                       [](AboutDialog& about) {
                                           EXPECT_EQ(about.windowTitle(), "About Twinfold Aide");
                                           about.accept();
                                       }));
}

// A settings file edited by hand, which the options dialog must leave as it is but for what changed.
const std::string kHandWritten =
    "; mine\r\n[OPTIONS]\r\nPlaySpeed = 3000\r\nAlwaysHint=1\r\nOther=kept\r\n\r\n"
    "[ZorvikRooms]\r\nLobby=https://rooms.example/lobby\r\n";

TEST_F(WindowMenusTest, OptionsOkRewritesOnlyTheChangedLineAndAppliesCancelChangesNothing) {
    const auto window = OpenWindow(kHandWritten);
    // Connected once the window is built, so an application of the settings during construction is
    // not in the list; what it holds comes from the dialogs.
    std::vector<bool> applied;
    QObject::connect(window.get(), &MainWindow::settingsApplied, window.get(),
                     [&](const Settings&, bool initial) { applied.push_back(initial); });

    EXPECT_TRUE(WhileOpen<OptionsDialog>([&] { Item(*window->menuBar(), command::kOptions)->trigger(); },
                                         [](OptionsDialog& dialog) {
                                             // Slider position 3 stands for a play speed of 4500,
                                             // which the file and the window's settings must both
                                             // show afterwards.
                                             dialog.findChild<QSlider*>("speed")->setValue(3);
                                             dialog.findChild<QPushButton*>("ok")->click();
                                         }));
    std::string expected = kHandWritten;
    // Both numbers have four digits and the rest of the text is untouched, so the comparison also
    // covers the comment, the CRLF line ends, the unknown key and the rooms.
    expected.replace(expected.find("3000"), 4, "4500"); // the line keeps its blanks
    EXPECT_EQ(settings.Read(), expected);
    EXPECT_EQ(window->GetSettings().playSpeed, 4500);
    // One entry, false: OK applied the settings once, and not as the initial application.
    EXPECT_EQ(applied, std::vector<bool>{false});

    // The tray icon's Options... opens the same dialog; Cancel leaves everything as it was.
    EXPECT_TRUE(WhileOpen<OptionsDialog>([&] { emit window->Tray().optionsRequested(); },
                                         [](OptionsDialog& dialog) {
                                             // The slider is really moved before the dialog is
                                             // rejected; otherwise an unchanged file would say
                                             // nothing about Cancel.
                                             dialog.findChild<QSlider*>("speed")->setValue(9);
                                             dialog.reject();
                                         }));
    EXPECT_EQ(settings.Read(), expected);
    EXPECT_EQ(window->GetSettings().playSpeed, 4500);
    EXPECT_EQ(applied, std::vector<bool>{false});
}

TEST_F(WindowMenusTest, TheStartupSoundPlaysAtStartOnlyNotAfterTheOptions) {
    TempFolder sounds;
    const std::string chime = sounds.File("chime.wav");
    // The contents do not matter, as the test asks only which path was last given to the player,
    // not whether it could be heard.
    WriteFile(chime, "not really a wave");
    const auto window = OpenWindow("[OPTIONS]\nPlaySoundStartup2=1\nSoundFile=" + chime + "\n");
    EXPECT_EQ(window->Sound().LastPath(), chime);

    const std::string other = sounds.File("other.wav");
    WhileOpen<OptionsDialog>(
        [&] { window->OnOptions(); },
        [&](OptionsDialog& dialog) {
            // The new path differs from the first, so a sound played after the dialog would show
            // up in LastPath.
            dialog.findChild<QLineEdit*>("soundFile")->setText(QString::fromStdString(other));
            dialog.accept();
        });
    EXPECT_EQ(window->GetSettings().soundFile, other);
    EXPECT_EQ(window->Sound().LastPath(), chime) << "no sound after the dialog";

    // A window of its own, whose player starts with no path, shows that the option alone keeps the
    // sound from playing.
    const auto quiet = OpenWindow("[OPTIONS]\nPlaySoundStartup2=0\nSoundFile=" + chime + "\n");
    EXPECT_EQ(quiet->Sound().LastPath(), "");
}

TEST_F(WindowMenusTest, MinimisingWithoutATrayHostStaysInTheTaskbarAndSaysWhy) {
    // The rest holds only without a tray, so the test stops here if the platform has one.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    // With the option on, the refusal takes the status line; with it off there is nothing to
    // explain, and the usual status text stays.
    const std::pair<const char*, std::string> cases[] = {
        {"[OPTIONS]\nMinimizeToTray=1\n", NoTrayRefusal()},
        {"[OPTIONS]\nMinimizeToTray=0\n", "Game Not Found"},
    };
    for (const auto& [text, status] : cases) {
        SCOPED_TRACE(text);
        const auto window = OpenWindow(text);
        window->show();
        window->showMinimized();
        // Lets the window handle its change of state before it is looked at.
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible()) << "not hidden where no one could get it back";
        EXPECT_TRUE(window->isMinimized());
        EXPECT_EQ(window->Skin().StatusText(0).toStdString(), status);
        EXPECT_FALSE(window->Tray().IsShown());

        // Emitted by hand, since there is no icon to click. It must bring the window back from the
        // taskbar as well.
        emit window->Tray().restoreRequested();
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(WindowMenusTest, TheTrayMenusExitClosesTheWindow) {
    const auto window = OpenWindow("");
    window->show();
    // The stop key is held while the window is open. Once it is gone after the exit, the window
    // was closed and not just hidden, which isVisible() alone could not tell.
    ASSERT_TRUE(window->Controller().StopKey().has_value());
    emit window->Tray().exitRequested();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Controller().StopKey().has_value()) << "closed in good order";
}

TEST_F(WindowMenusTest, TheTickerStripSitsInTheBottomRightCornerAndShowsTheServersAnnouncement) {
    TickerClock clock;
    TickerServer server(clock.Record("ZORVIK", "Hi", 60));
    const auto window = OpenWindow("[TICKER]\nAddress=" + server.Address() + "\n");
    StatusBarTicker& ticker = window->Ticker();
    // The ticker must run on the clock that the server's record was made with. It is set before
    // the start, so that the first announcement is already judged by it.
    ticker.SetClock([&] { return clock.now; });
    window->show();
    EXPECT_EQ(ticker.parentWidget(), &window->Skin());
    // The strip starts at 225 - 85 = 140 and is 83 wide, which leaves 2 pixels to the right edge.
    // Its top is 214 - 14 = 200, so it ends at the bottom edge.
    EXPECT_EQ(ticker.geometry(), QRect(225 - 85, 214 - 14, 83, 14));
    EXPECT_FALSE(ticker.isVisible());
    // Time for a request that nobody asked for to reach the server; without the wait the empty
    // list would prove nothing.
    QTest::qWait(100);
    EXPECT_TRUE(server.Requests().empty()) << "nothing is fetched until the start-up asks";

    ASSERT_TRUE(window->StartNewsTicker());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticker.isVisible(); }, 5000));
    EXPECT_EQ(ticker.ShownFrame(), "Hi");
    window->Skin().m_collapseButton.click();
    // Collapsing takes 145 pixels off the height, so the top moves from 200 to 55 while the left
    // edge and the size stay.
    EXPECT_EQ(ticker.geometry(), QRect(225 - 85, 214 - 145 - 14, 83, 14)) << "it follows the collapse";

    // Plain http to another machine is refused before any download, and the caller learns it from
    // the return value.
    const auto refused = OpenWindow("[TICKER]\nAddress=http://192.0.2.1/ticker.txt\n");
    EXPECT_FALSE(refused->StartNewsTicker());
}

TEST_F(WindowMenusTest, TheTickersFailuresStayOffTheStatusLineButGoIntoTheTrace) {
    struct Case {
        std::string address;
        std::string note;
    };
    // Two ways to fail: the first address is refused at once, the second is accepted and its
    // download fails later. That is why the note is waited for below.
    const Case cases[] = {
        {"http://192.0.2.1/ticker.txt",
         "news ticker: Ticker off: \"http://192.0.2.1/ticker.txt\" is plain http"},
        {"http://127.0.0.1:9/ticker.txt", "news ticker: download failed: "}, // nothing listens there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const auto window = OpenWindow("[TICKER]\nAddress=" + c.address + "\n");
        // Taken before the start, so the later comparison shows that the failure left the line
        // alone, whatever it said.
        const QString status = window->Skin().StatusText(0);
        window->StartNewsTicker();
        const auto noted = [&] {
            const std::vector<std::string> lines = window->Session().Trace().LastLines();
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                // A part of the line is enough, because the second note goes on with the reason
                // for the failed download, which the test does not fix.
                return line.find(c.note) != std::string::npos;
            });
        };
        EXPECT_TRUE(QTest::qWaitFor(noted, 5000));
        EXPECT_EQ(window->Skin().StatusText(0), status);
        EXPECT_FALSE(window->Ticker().isVisible());
    }
}

TEST_F(WindowMenusTest, ClosingTheWindowWhileTheTickerWaitsForItsServerEndsCleanly) {
    TricklingServer server(0); // takes the request and never answers
    // Not const, unlike in the other tests: the window has to be destroyed before the test ends.
    auto window = OpenWindow("[TICKER]\nAddress=" + server.Address() + "\n");
    window->show();
    ASSERT_TRUE(window->StartNewsTicker());
    // Closing must fall in the middle of a download, so the test goes on only when the server has
    // the request in hand.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests() > 0; }, 5000));
    window->close();
    window.reset(); // the sanitizer pass sees a late call into the window here
    // Runs the event loop once more without the window, so that anything still queued for it would
    // be delivered now.
    QTest::qWait(50);
}

TEST_F(WindowMenusTest, ASettingsFileTooLargeToUseWholeIsSaidOnTheStatusLine) {
    // The newlines alone fill the limit, so the lines before them push the file over it, while
    // PlaySpeed stays in the part that is read.
    settings.Write("[OPTIONS]\nPlaySpeed=2500\n" + std::string(Config::kMaxFileBytes, '\n'));
    // OpenWindow writes whatever it is given, so it is handed the file's own text and the file
    // stays too large.
    const auto window = OpenWindow(settings.Read());
    const auto said = [&] {
        return window->Skin().StatusText(0).toStdString() ==
               "Settings file " + settings.config.GetFilePath() +
                   " is larger than 256 KiB: only its first 256 KiB are read, and it is never rewritten.";
    };
    EXPECT_TRUE(QTest::qWaitFor(said, 2000)) << window->Skin().StatusText(0).toStdString();
    EXPECT_EQ(window->GetSettings().playSpeed, 2500);
}

TEST_F(WindowMenusTest, SettingsThatCannotBeSavedAreSaidOnceAtStartUp) {
    TempFolder gone;
    // The folder "missing" is not created, so there is nowhere to put the settings file.
    const std::string file = gone.File("missing/Twinfold.ini");
    // Built directly, because the fixture's OpenWindow would write a settings file that can be
    // saved.
    MainWindow window(desktop, MainController::Options{}, std::make_unique<Config>(file));
    EXPECT_EQ(window.Skin().StatusText(0).toStdString(), SettingsSaveProblem(Config(file)));
    // The expected text above comes from the program itself. This fixes some of its wording, so
    // two empty strings could not pass as equal.
    EXPECT_NE(window.Skin().StatusText(0).toStdString().find("cannot be saved"), std::string::npos);
}

TEST(WindowBugReport, WritesTheFolderWithTheWindowsSettingsAndOffersToOpenIt) {
    const Fixture& fixture = FixtureNamed("window/seed-1.png");
    GameOnDesktop game(fixture);
    TempSettings settings;
    settings.Write("[OPTIONS]\nPlaySpeed=2500\n");
    MainWindow window(game.desktop, MainController::Options{},
                      std::make_unique<Config>(settings.config.GetFilePath()));
    std::vector<std::string> opened;
    window.Opener().SetHandler([&](const QUrl& url) {
        opened.push_back(url.toLocalFile().toStdString());
        return true;
    });
    TempFolder state;
    std::vector<std::string> recognised;
    BugReportOptions options;
    options.stateFolder = state.Path().string();
    options.version = "1.2.3";
    options.recognise = [&](const std::string& picture) {
        recognised.push_back(picture);
        return std::string("what recognise says\n");
    };
    window.SetBugReportOptions(options);

    std::string said;
    EXPECT_TRUE(WhileOpen<QMessageBox>([&] { Item(*window.menuBar(), command::kBugReport)->trigger(); },
                                       [&](QMessageBox& box) {
                                           said = box.text().toStdString();
                                           box.button(QMessageBox::Open)->click();
                                       }));
    ASSERT_EQ(opened.size(), 1u);
    const fs::path folder = opened[0];
    EXPECT_EQ(folder.parent_path(), state.Path() / "twinfold-aide" / "reports");
    EXPECT_NE(said.find(folder.string()), std::string::npos) << said;
    EXPECT_EQ(ReadFile((folder / "Twinfold.ini").string()), settings.Read());
    // Called once, with the picture inside the report's own folder.
    EXPECT_EQ(recognised, std::vector<std::string>{(folder / "game-window.png").string()});
    EXPECT_EQ(ReadFile((folder / "recognise.txt").string()), "what recognise says\n");
    EXPECT_NE(ReadFile((folder / "system.txt").string()).find("1.2.3"), std::string::npos);

    // Close leaves the folder closed; a folder that cannot be made is said on the status line.
    opened.clear();
    WhileOpen<QMessageBox>([&] { window.OnBugReport(); },
                           [](QMessageBox& box) { box.button(QMessageBox::Close)->click(); });
    EXPECT_TRUE(opened.empty());
    // A plain file takes the place of the state folder, so no folder can be made beneath it.
    WriteFile(state.File("blocked"), "a file where the folder would go");
    options.stateFolder = state.File("blocked");
    window.SetBugReportOptions(options);
    // No message box may come up when nothing was written, so WhileOpen has to report that it saw
    // none.
    EXPECT_FALSE(WhileOpen<QMessageBox>([&] { window.OnBugReport(); }, [](QMessageBox&) {}));
    EXPECT_EQ(window.Skin().StatusText(0).toStdString().rfind("cannot write a bug report", 0), 0u)
        << window.Skin().StatusText(0).toStdString();
}

// Where the desktop grabs no keys (Wayland) the stop key must still work while this window has the
// focus; a chord the window takes in place of a taken one is the one that stops.
TEST(WindowStopKey, TheStopKeyPressedInTheWindowStopsAutoplay) {
    struct Case {
        const char* settings;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        const char* said;
    };
    const Case cases[] = {
        {"[OPTIONS]\nPlaySpeed=2500\n", Qt::ControlModifier | Qt::AltModifier, Qt::Key_S,
         "the stop key Ctrl+Alt+S was pressed"},
        {"[OPTIONS]\nPlaySpeed=2500\nStopKey=Super+F9\n", Qt::MetaModifier, Qt::Key_F9,
         "the stop key Super+F9 was pressed"},
    };
    for (const Case& c : cases) {
        const Fixture& fixture = FixtureNamed("window/seed-1.png");
        GameOnDesktop game(fixture);
        TempSettings settings;
        settings.Write(c.settings);
        // With autoStart the session begins by itself once the game is found, so the only key
        // pressed in this test is the stop key.
        MainWindow window(game.desktop, MainController::Options{.autoStart = true},
                          std::make_unique<Config>(settings.config.GetFilePath()));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.settings;
        // The in-memory desktop's clock moves only when told: on, so the game settles and is found.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The condition moves the clock itself each time it is polled; waiting in real
                // time alone would never get the game found.
                game.desktop.Advance(100);
                return window.Session().IsRunning();
            },
            20000))
            << c.settings;

        QTest::keyClick(&window, c.key, c.modifiers);
        EXPECT_FALSE(window.Session().IsRunning()) << c.settings;
        EXPECT_EQ(NotesWith(window.Session(), c.said), 1) << c.settings;
        QTest::keyClick(&window, c.key, c.modifiers);
        // The note is counted again after a second press: still one, so a stop key with no session
        // running leaves no trace.
        EXPECT_EQ(NotesWith(window.Session(), c.said), 1) << "nothing to stop the second time";
    }
}

} // namespace

namespace {

// Opens the window on the game, gives it the focus and waits until the game is located and the
// buttons are enabled.
bool OpenOnTheGame(MainWindow& window, GameOnDesktop& game) {
    // The order matters: the shortcuts need an active window, and the button is enabled only after
    // the clock has been moved on far enough. False means that one of the two waits ran out.
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    return QTest::qWaitFor(
        [&] {
            game.desktop.Advance(100);
            return window.Skin().m_playHintButton.isEnabled();
        },
        20000);
}

// Each button's key does what a click on the button does, while the window has the focus: a shortcut
// clicks its button a moment after the key.
TEST(WindowButtonKeys, EachKeyActsLikeAClickOnItsButton) {
    const Fixture& fixture = FixtureNamed("window/seed-1.png");
    GameOnDesktop game(fixture);
    TempSettings settings;
    // The stop key is Start/Stop's own key: one press still stops.
    settings.Write("[OPTIONS]\nPlaySpeed=2500\nAlwaysHint=0\nStopKey=Ctrl+S\n");
    MainWindow window(game.desktop, {}, std::make_unique<Config>(settings.config.GetFilePath()));
    EXPECT_FALSE(window.Skin().m_startButton.isEnabled());
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // A shortcut's click comes a moment after the key, so a check made at once would pass even if
    // the click were still on its way.
    QTest::qWait(200);
    EXPECT_FALSE(window.Session().IsRunning()) << "a disabled button's key does nothing";
    ASSERT_TRUE(OpenOnTheGame(window, game));
    // Presses Ctrl with `key` and waits up to two seconds for `done`, since the effect does not
    // come with the key itself. The presses below build on one another, so their order has to
    // stay.
    const auto press = [&](Qt::Key key, const std::function<bool()>& done) {
        QTest::keyClick(&window, key, Qt::ControlModifier);
        return QTest::qWaitFor(done, 2000);
    };

    EXPECT_TRUE(press(Qt::Key_H, [&] { return window.View().Snapshot().showHint; })) << "Show Hint";
    // The log is measured before the press, so only mouse buttons pressed by Play Hint count.
    const std::size_t presses = game.desktop.ButtonLog().size();
    EXPECT_TRUE(press(Qt::Key_P, [&] { return game.desktop.ButtonLog().size() > presses; })) << "Play Hint";
    EXPECT_TRUE(press(Qt::Key_S, [&] { return window.Session().IsRunning(); })) << "Start";
    // Ctrl+S is both the stop key and the button's key here. If both acted on one press, the
    // second would start the session again, and the single note below guards against a double
    // stop.
    EXPECT_TRUE(press(Qt::Key_S, [&] { return !window.Session().IsRunning(); })) << "Stop";
    EXPECT_EQ(NotesWith(window.Session(), "autoplay stopped: stopped by the user"), 1);
    EXPECT_TRUE(press(Qt::Key_B, [&] { return window.View().isHidden(); })) << "Collapse";
    EXPECT_TRUE(press(Qt::Key_B, [&] { return !window.View().isHidden(); })) << "Expand";
}

TEST(WindowButtonKeys, HelpListsTheKeys) {
    FakeDesktop desktop;
    TempSettings settings;
    MainWindow window(desktop, {}, std::make_unique<Config>(settings.config.GetFilePath()));
    window.show();
    // No settings are written, so the list shows the default stop key. The command returns with
    // the box still open, so the box is found by its name and WhileOpen is not needed.
    window.OnCommand(command::kKeyList);
    auto* box = window.findChild<QMessageBox*>("keyList");
    ASSERT_NE(box, nullptr);
    const std::string text = box->text().toStdString();
    // The beginnings of the lines suffice here; their full text and order are checked on
    // KeyListLines itself.
    for (const char* line :
         {"Ctrl+H  Show Hint", "Ctrl+P  Play Hint", "Ctrl+S  Start or Stop", "Ctrl+B  Collapse",
          "Ctrl+Alt+S  stop autoplay from anywhere", "Esc  close the window"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    box->close();
}

} // namespace
