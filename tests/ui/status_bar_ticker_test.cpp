/*
 * Runs the status bar ticker against small local servers, from the download of an announcement
 * file to the moment the bar disappears. A test sets the clock where records matter, calls Init
 * with address, keywords and colours, and then Start, which returns at once; the rest happens in
 * the event loop, so the tests wait for a condition or for the ended signal. The phase goes from
 * Idle through Downloading and Running to Ended, or straight to Ended with a reason in Problem().
 * Tests that need no server hand the file's text to Run instead.
 */
#include "settings/config.h"
#include "support/temp_folder.h"
#include "tests/ui/ticker_server.h"
#include "ui/status_bar_ticker.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A small parent window with the ticker placed where BarRect puts it for that size. The parent
// owns the ticker and deletes it, so a test must not use the pointer once its Window is gone.
struct Window {
    Window() {
        window.resize(227, 215);
        ticker = new StatusBarTicker(&window);
        ticker->setGeometry(StatusBarTicker::BarRect(window.size()));
        window.show();
    }
    QWidget window;
    StatusBarTicker* ticker;
};

// Keeps the event loop running while it waits, which the ticker's timers and network replies need.
// It returns as soon as the condition holds, and false when the time is up.
bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
    return QTest::qWaitFor(condition, ms);
}

TEST(StatusBarTicker, ShowsTheCurrentAnnouncementAndGoesAfterItsDuration) {
    TickerClock clock;
    // The second record is for a keyword that is not among the ticker's own, so only "Hi" may
    // appear.
    TickerServer server(clock.Record("ALL", "Hi", 1) + clock.Record("POKER", "not ours", 60));
    Window w;
    // The function holds a reference to clock, which is declared before the window and so outlives
    // the ticker that calls it.
    w.ticker->SetClock([&] { return clock.now; });
    w.ticker->Init(server.Address(), TickerKeywords(), Qt::white, Qt::red);
    ASSERT_TRUE(w.ticker->Start());
    EXPECT_EQ(w.ticker->GetPhase(), StatusBarTicker::Phase::Downloading); // the window was not held up

    ASSERT_TRUE(WaitFor([&] { return w.ticker->isVisible(); }));
    // In a window of 227 by 215 the bar starts at 142, 201 and is 83 wide, so it ends 2 pixels
    // short of the right edge and level with the bottom.
    EXPECT_EQ(w.ticker->geometry(), QRect(227 - 85, 215 - 14, 83, 14));
    EXPECT_EQ(w.ticker->CurrentText(), "Hi");
    EXPECT_EQ(w.ticker->ShownFrame(), "Hi");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET /tickertext/ticker.txt HTTP/1.1");

    // White on red: the text's pixels, smoothed at their edges, are the only ones with green in them.
    const QImage bar = w.ticker->grab().toImage();
    EXPECT_EQ(bar.pixelColor(bar.width() - 1, 0), QColor(Qt::red));
    // Red has no green and white has 255, so above 128 a pixel is more than half white. A handful
    // of them proves that text was drawn without depending on the font.
    int whitish = 0;
    for (int x = 0; x < bar.width(); ++x)
        for (int y = 0; y < bar.height(); ++y)
            whitish += bar.pixelColor(x, y).green() > 128 ? 1 : 0;
    EXPECT_GT(whitish, 5);

    // Duration 1: shown at the start and at the first one-second tick, gone at the second.
    QSignalSpy ended(w.ticker, &StatusBarTicker::ended);
    // 1300 ms falls between the first tick at one second and the second at two, when the bar must
    // still be there.
    QTest::qWait(1300);
    EXPECT_TRUE(w.ticker->isVisible());
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }, 3000));
    EXPECT_FALSE(w.ticker->isVisible());
    EXPECT_EQ(w.ticker->GetPhase(), StatusBarTicker::Phase::Ended);
}

TEST(StatusBarTicker, ATextThatFitsStandsStillALongerOneScrolls) {
    TickerClock clock;
    // Both records match the keywords, and their texts are joined with " ... " into one
    // announcement, which is too long for the bar.
    TickerServer server(clock.Record("CARD", "New practice tables every week", 60) +
                        clock.Record("ZORVIK", "B", 60));
    Window w;
    w.ticker->SetClock([&] { return clock.now; });
    w.ticker->Init(server.Address(), TickerKeywords(), Qt::white, Qt::red);
    ASSERT_TRUE(w.ticker->Start());
    ASSERT_TRUE(WaitFor([&] { return w.ticker->isVisible(); }));
    EXPECT_EQ(w.ticker->CurrentText(), "New practice tables every week ... B");
    const QString first = w.ticker->ShownFrame();
    EXPECT_TRUE(first.startsWith("New practice")) << first.toStdString();
    // Two scroll steps and a margin of 50 ms. A slow machine may fit in a third step, so both
    // results are accepted.
    QTest::qWait(StatusBarTicker::kScrollMs * 2 + 50);
    const QString later = w.ticker->ShownFrame();
    // After two steps the frame starts with "w practi", after three with " practic". Eight
    // characters are enough to tell how far the text has moved.
    EXPECT_TRUE(first.mid(2).startsWith(later.left(8)) || first.mid(3).startsWith(later.left(8)))
        << first.toStdString() << " then " << later.toStdString();
}

TEST(StatusBarTicker, ATextWithoutWidthIsMeasuredAndDrawnOnlyAsFarAsTheBarCouldHold) {
    TickerClock clock;
    QByteArray zeroWidth;
    // Each of these characters takes 3 bytes in UTF-8, so 21000 of them make 63000 bytes, which
    // still fits in a file under the size cap.
    for (int i = 0; i < 21000; ++i)
        zeroWidth += "\u200b"; // 63 KB of zero-width spaces
    Window w;
    w.ticker->SetClock([&] { return clock.now; });
    w.ticker->Init({}, TickerKeywords(), Qt::white, Qt::red);
    // Run takes the text directly, so the empty address given to Init does not matter here.
    w.ticker->Run((clock.Record("ALL", "", 60) + zeroWidth + "x\r\n").toStdString());
    ASSERT_EQ(w.ticker->GetPhase(), StatusBarTicker::Phase::Running);
    for (int tick = 0; tick < 3; ++tick) {
        QTest::qWait(StatusBarTicker::kScrollMs);
        // Characters without width never fill the bar, so a limit by width alone would take in the
        // whole text. The number of characters has to be limited as well, and in each frame, since
        // each scroll step makes a new one.
        EXPECT_LE(w.ticker->ShownFrame().size(), static_cast<qsizetype>(kMaxMeasuredCharacters + 1));
    }
}

TEST(StatusBarTicker, NothingCurrentNeverShowsTheBar) {
    TickerClock clock;
    // Neither record may show: keywords are compared with their case, and a duration of 0 leaves
    // no time to show anything.
    TickerServer server(clock.Record("solitaire", "wrong case", 60) + clock.Record("ALL", "no time", 0));
    Window w;
    w.ticker->SetClock([&] { return clock.now; });
    w.ticker->Init(server.Address(), TickerKeywords(), Qt::white, Qt::red);
    // Connected before Start, so that the signal cannot be missed however early it comes.
    QSignalSpy ended(w.ticker, &StatusBarTicker::ended);
    ASSERT_TRUE(w.ticker->Start());
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }, 4000));
    EXPECT_FALSE(w.ticker->isVisible());
}

TEST(StatusBarTicker, AFileOverTheCapIsRefused) {
    TickerClock clock;
    // The valid record stands at the front. If the file were merely cut off at the cap, "Hi" would
    // still be shown; the whole file has to be refused.
    QByteArray big = clock.Record("ALL", "Hi", 60);
    big += QByteArray(StatusBarTicker::kMaxFileBytes, '\n');
    TickerServer server(big);
    Window w;
    w.ticker->SetClock([&] { return clock.now; });
    w.ticker->Init(server.Address(), TickerKeywords(), Qt::white, Qt::red);
    QSignalSpy ended(w.ticker, &StatusBarTicker::ended);
    ASSERT_TRUE(w.ticker->Start());
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));
    EXPECT_FALSE(w.ticker->isVisible());
    EXPECT_EQ(w.ticker->Problem(), "the announcement file is larger than 64 KiB");
}

TEST(StatusBarTicker, CompressedDataThatCannotBeReadIsRefusedWithAReason) {
    // The header promises gzip while the body is plain text, so unpacking fails before any record
    // is read, and the test needs no clock.
    TickerServer server("this is no gzip stream at all", "Content-Encoding: gzip\r\n");
    Window w;
    w.ticker->Init(server.Address(), TickerKeywords(), Qt::white, Qt::red);
    QSignalSpy ended(w.ticker, &StatusBarTicker::ended);
    ASSERT_TRUE(w.ticker->Start());
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(
        w.ticker->Problem(),
        "download failed: Decompression failed: the server's gzip data is damaged or unpacks too large");
}

TEST(StatusBarTicker, AddressesOtherThanHttpsOrLoopbackHttpAreNotFetched) {
    // Plain http to a host that is not the local machine, a local file, and no address at all.
    for (const char* address : {"http://192.0.2.1/ticker.txt", "file:///etc/passwd", ""}) {
        SCOPED_TRACE(address);
        Window w;
        w.ticker->Init(address, TickerKeywords(), Qt::white, Qt::red);
        // Refused within Start itself: the phase is Ended and the reason is set without the event
        // loop having run.
        EXPECT_FALSE(w.ticker->Start());
        EXPECT_EQ(w.ticker->GetPhase(), StatusBarTicker::Phase::Ended);
        EXPECT_FALSE(w.ticker->Problem().empty());
    }
}

TEST(StatusBarTicker, EveryRedirectMustPassTheCheckTheFirstAddressPassed) {
    TickerClock clock;
    TickerServer file(clock.Record("ALL", "Hi", 60));
    // The redirects lead to the port of the server that has the file, so the first case can really
    // be followed and the last is refused for its host's spelling alone.
    const std::string port = std::to_string(QUrl(QString::fromStdString(file.Address())).port());
    struct Case {
        std::string target;
        const char* problem; // empty: followed, and the file shown
    };
    const Case cases[] = {
        {"http://localhost:" + port + "/tickertext/ticker.txt", ""},
        {"http://192.0.2.1/ticker.txt",
         "redirect refused: Ticker off: \"http://192.0.2.1/ticker.txt\" is plain http"},
        {"http://127.0.0.09:" + port + "/tickertext/ticker.txt", "redirect refused: Ticker off:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        RedirectServer server(c.target);
        Window w;
        w.ticker->SetClock([&] { return clock.now; });
        w.ticker->Init(server.Address(), TickerKeywords(), Qt::white, Qt::red);
        ASSERT_TRUE(w.ticker->Start());
        // Waits for the end of the download and not for ended, because the case that is followed
        // goes on to show its text.
        ASSERT_TRUE(WaitFor([&] { return w.ticker->GetPhase() != StatusBarTicker::Phase::Downloading; }));
        if (*c.problem == '\0') {
            EXPECT_EQ(w.ticker->CurrentText(), "Hi") << w.ticker->Problem();
        } else {
            // Compares only the beginning, since the last case gives just the start of its
            // message.
            EXPECT_EQ(w.ticker->Problem().rfind(c.problem, 0), 0u) << w.ticker->Problem();
            EXPECT_FALSE(w.ticker->isVisible());
        }
    }
}

TEST(StatusBarTicker, NoServerLeavesItOffQuietly) {
    QTcpServer closed;
    // The system picks a free port, and closing the listener leaves an address on which nobody
    // answers.
    closed.listen(QHostAddress::LocalHost);
    const std::string address = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/t.txt";
    closed.close();
    Window w;
    w.ticker->Init(address, TickerKeywords(), Qt::white, Qt::red);
    QSignalSpy ended(w.ticker, &StatusBarTicker::ended);
    // Start succeeds because the address itself is acceptable. The failed connection is reported
    // later, through ended.
    ASSERT_TRUE(w.ticker->Start());
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));
    EXPECT_FALSE(w.ticker->isVisible());
}

TEST(StatusBarTicker, GoingAwayWhileTheDownloadWaitsEndsItQuietly) {
    for (const int byteEveryMs : {0, 50}) { // a server that never answers, and one that trickles
        SCOPED_TRACE(byteEveryMs);
        TricklingServer server(byteEveryMs);
        // Listener and counter are declared outside the inner block, so they are still alive while
        // the window is destroyed and a signal sent then would be counted.
        QObject listener;
        int ended = 0;
        {
            Window w;
            w.ticker->Init(server.Address(), TickerKeywords(), Qt::white, Qt::red);
            QObject::connect(w.ticker, &StatusBarTicker::ended, &listener, [&] { ++ended; });
            ASSERT_TRUE(w.ticker->Start());
            // The request must have reached the server first, otherwise the window could go before
            // the download had really begun.
            ASSERT_TRUE(WaitFor([&] { return server.Requests() > 0; }));
            // At a byte every 50 ms, this lets a few bytes arrive, so the second case is
            // interrupted in the middle of an answer.
            QTest::qWait(200);
            EXPECT_EQ(w.ticker->GetPhase(), StatusBarTicker::Phase::Downloading);
        }
        // The window around the ticker is half destroyed by then: it must not hear of the ticker.
        EXPECT_EQ(ended, 0);
    }
}

TEST(StatusBarTicker, ATricklingServerIsCutOffAtTheDeadline) {
    TricklingServer server(50); // never a gap long enough for a time-out between two bytes
    Window w;
    // Limits the download as a whole, not the gap between bytes, and is set before Start so that
    // it holds for this download.
    w.ticker->SetDownloadDeadline(400);
    w.ticker->Init(server.Address(), TickerKeywords(), Qt::white, Qt::red);
    QSignalSpy ended(w.ticker, &StatusBarTicker::ended);
    ASSERT_TRUE(w.ticker->Start());
    ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); }, 5000));
    EXPECT_EQ(w.ticker->Problem(), "the announcement file did not arrive within 400 ms");
    EXPECT_EQ(w.ticker->GetPhase(), StatusBarTicker::Phase::Ended);
    EXPECT_FALSE(w.ticker->isVisible());
}

TEST(StatusBarTicker, StartUpTakesTheAddressFromTheSettingsAndStaysOffWhileCtrlIsHeld) {
    TickerClock clock;
    TickerServer server(clock.Record("ALL", "Hi", 60));
    TempFolder folder;
    WriteFile(folder.File("Twinfold.ini"), "[TICKER]\nAddress=" + server.Address() + "\n");
    Config config(folder.File("Twinfold.ini"));
    // Without a settings file, the built-in address is used.
    EXPECT_EQ(TickerAddress(Config(folder.File("none.ini"))), kDefaultTickerAddress);
    EXPECT_EQ(TickerAddress(config), server.Address());

    Window held;
    EXPECT_FALSE(StartTickerUnlessControlHeld(*held.ticker, config, [] { return true; }));
    int asked = 0;
    // The first question is answered no and the second yes, so a key pressed only after the first
    // look still keeps the ticker off. The phase stays Idle: the last look comes before anything
    // is started.
    EXPECT_FALSE(StartTickerUnlessControlHeld(*held.ticker, config, [&] { return ++asked == 2; }));
    EXPECT_EQ(held.ticker->GetPhase(), StatusBarTicker::Phase::Idle);

    Window w;
    w.ticker->SetClock([&] { return clock.now; });
    ASSERT_TRUE(StartTickerUnlessControlHeld(*w.ticker, config, [] { return false; }));
    ASSERT_TRUE(WaitFor([&] { return w.ticker->isVisible(); }));
    EXPECT_EQ(w.ticker->CurrentText(), "Hi");
    // One request in all, so the two attempts that were held back fetched nothing.
    EXPECT_EQ(server.Requests().size(), 1u);
}

} // namespace

namespace {

// A screen reader finds the ticker as a label with the whole announcement, marked as moving only
// while its text is longer than the bar.
TEST(StatusBarTicker, AScreenReaderReadsTheWholeAnnouncement) {
    TickerClock clock;
    struct Case {
        const char* text;
        bool moves;
    };
    for (const Case& c :
         {Case{"Hi", false}, Case{"New practice tables every week, and more to come", true}}) {
        SCOPED_TRACE(c.text);
        Window w;
        w.ticker->SetClock([&] { return clock.now; });
        // This address is never fetched, as Run is given the record directly.
        w.ticker->Init("http://127.0.0.1:9/ticker.txt", TickerKeywords(), Qt::white, Qt::red);
        w.ticker->Run(clock.Record("ALL", c.text, 60).toStdString());
        ASSERT_TRUE(w.ticker->isVisible());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w.ticker);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::StaticText);
        // The name must be the full announcement even while the longer text scrolls and the bar
        // shows only a part of it.
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.text) << "not the part that shows";
        EXPECT_EQ(a->text(QAccessible::Description), "News");
        EXPECT_EQ(a->state().marqueed, c.moves);
    }
}

} // namespace
