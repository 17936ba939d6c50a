// Writes the README's pictures of the options dialog, the about box, a ticker line at the bottom of
// the main window and the Statistics window on a made-up fortnight of play, as the widgets paint themselves
// on the X display this runs on (tools/ui-screenshots.sh starts a private Xvfb).
//
//   ui-screenshots OUTPUT_FOLDER
#include "engine/verdict_judge.h"
#include "model/deal.h"
#include "model/position_text.h"
#include "platform/desktop.h"
#include "settings/settings.h"
#include "ui/about_dialog.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/skin_panel.h"
#include "ui/statistics_window.h"
#include "ui/status_bar_ticker.h"
#include "ui/url_opener.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Save(QWidget& widget, const QString& file) {
    widget.show();
    Wait(300); // the server maps and exposes the window before it is painted into the picture
    return widget.grab().save(file, "PNG");
}

// The announcement file's date line for the moment `at`, in local time.
std::string DateLine(std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

// A fortnight of evenings up to `now` (local time UTC): some days more games than others, about two in
// three won, so the chart has something to show.
bool WriteSampleHistory(const std::string& path, std::int64_t now) {
    constexpr std::int64_t kMinute = 60000;
    constexpr std::int64_t kDay = 24 * 60 * kMinute;
    // Dealt games, so that the solver's verdicts on them are those of real deals.
    const std::string kDeals[] = {FormatPosition(Deal(1)), FormatPosition(Deal(2)), FormatPosition(Deal(3))};
    HistoryStore store;
    if (!store.Open(path))
        return false;
    unsigned state = 2026;
    const auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    const std::int64_t firstDay = now - now % kDay - 13 * kDay;
    for (int day = 0; day < 14; ++day) {
        std::int64_t at = firstDay + day * kDay + (18 + next(3)) * 60 * kMinute;
        for (unsigned game = 0, games = 8 + next(25); game < games && at < now; ++game) {
            GameRecord g;
            g.startMs = at;
            g.endMs = at + (2 + next(4)) * kMinute + next(60) * 1000;
            const bool won = next(3) != 0;
            g.result = won ? GameResult::Cleared : GameResult::Lost;
            g.moves = won ? 26 : 12 + static_cast<int>(next(12));
            g.cardsLeft = won ? 0 : 2 + 2 * static_cast<int>(next(8));
            g.level = 2;
            g.freeCell = true;
            g.version = "0.1.0";
            g.deal = kDeals[next(std::size(kDeals))];
            if (!store.AddGame(g))
                return false;
            at = g.endMs + 20000;
        }
    }
    // Every deal judged, as the program's judge would have done during those evenings.
    StrongSolver solver(VerdictJudge::kTableBits);
    while (VerdictJudge::JudgeWaiting(store, solver, 100) > 0) {
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + "/";
    bool ok = true;

    OptionsDialog options(Settings{}, 1500);
    ok = Save(options, out + "options.png") && ok;

    UrlOpener opener([](const std::string&) {});
    AboutDialog about(opener, ".");
    ok = Save(about, out + "about.png") && ok;

    // The bottom of the main window with the bar at its place, shown three times as large. The window
    // runs on no desktop (it finds no game) with settings of its own and no stop key to grab.
    QTemporaryDir folder;
    const QString settings = folder.filePath("Twinfold.ini");
    QFile file(settings);
    ok = file.open(QIODevice::WriteOnly) && file.write("[OPTIONS]\nStopKey=\n") > 0 && ok;
    file.close();
    EmptyDesktop noDesktop;
    MainWindow window(noDesktop, MainController::Options{}, std::make_unique<Config>(settings.toStdString()));
    const std::time_t now = std::time(nullptr);
    window.Ticker().Init({}, TickerKeywords(), Qt::white, Qt::red);
    window.Ticker().Run(DateLine(now - 3600) + "\n" + DateLine(now + 3600) + "\n60\nALL\nGood luck!\n");
    window.show();
    Wait(300); // mapped and exposed
    const QImage client = window.Skin().grab().toImage();
    const QImage line = client.copy(0, client.height() - 40, client.width(), 40);
    ok = line.scaled(line.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
             .save(out + "ticker.png", "PNG") &&
         ok;

    setenv("TZ", "UTC", 1);
    tzset();
    constexpr std::int64_t kNow = 1797202800000; // 2026-12-13 23:00 UTC
    const std::string history = folder.filePath("history.sqlite").toStdString();
    ok = WriteSampleHistory(history, kNow) && ok;
    StatisticsWindow statistics(history, [] { return kNow; });
    statistics.WaitForFigures(); // the picture shows them, not "Adding up the games..."
    ok = Save(statistics, out + "statistics.png") && ok;

    if (!ok)
        std::fprintf(stderr, "ui-screenshots: cannot write the pictures to %s\n", argv[1]);
    return ok ? 0 : 1;
}
