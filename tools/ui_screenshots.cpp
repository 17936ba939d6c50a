// Writes the README's pictures of the options dialog, the about box and a ticker line at the bottom of
// the main window, as the widgets paint themselves on the X display this runs on
// (tools/ui-screenshots.sh starts a private Xvfb).
//
//   ui-screenshots OUTPUT_FOLDER
#include "settings/settings.h"
#include "ui/about_dlg.h"
#include "ui/options_dlg.h"
#include "ui/skin_dialog.h"
#include "ui/status_bar_ticker.h"
#include "ui/twinfold_dlg.h"
#include "ui/url_opener.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + "/";
    bool ok = true;

    COptionsDlg options(Settings{}, 1500);
    ok = Save(options, out + "options.png") && ok;

    UrlOpener opener([](const std::string&) {});
    CAboutDlg about(opener, ".");
    ok = Save(about, out + "about.png") && ok;

    // The bottom of the main window with the bar at its place, shown three times as large. The window
    // runs on no desktop (it finds no game) with settings of its own and no stop key to grab.
    QTemporaryDir folder;
    const QString settings = folder.filePath("Twinfold.ini");
    QFile file(settings);
    ok = file.open(QIODevice::WriteOnly) && file.write("[OPTIONS]\nStopKey=\n") > 0 && ok;
    file.close();
    EmptyDesktop noDesktop;
    CTwinfoldDlg window(noDesktop, MainController::Options{},
                        std::make_unique<CConfig>(settings.toStdString()));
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

    if (!ok)
        std::fprintf(stderr, "ui-screenshots: cannot write the pictures to %s\n", argv[1]);
    return ok ? 0 : 1;
}
