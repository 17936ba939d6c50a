#include "app/window_start.h"

#include "app/arguments.h"
#include "app/command_line.h"
#include "platform/open_desktop.h"
#include "ui/toolkit_scaling.h"
#include "ui/twinfold_dlg.h"

#include <QApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>
#include <unistd.h>
#include <utility>

namespace {

int s_signalPipe[2] = {-1, -1};

constexpr int kRecogniseTimeoutMs = 20000;

// What `recognise` prints for a saved picture, from a run of this program of its own: the command
// installs a desktop of its own for the whole process and resets the game locator, both of which the
// window's worker may be using at that moment.
std::string RecogniseInOwnProcess(const std::string& picturePath) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  {"recognise", QString::fromStdString(picturePath)});
    if (!process.waitForFinished(kRecogniseTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return "recognise did not finish: " + process.errorString().toStdString() + "\n";
    }
    return process.readAll().toStdString();
}

// Ctrl+C in the terminal or a request to terminate closes the window in good order, as its close box
// does: autoplay stops and the worker lets go of the mouse. Handlers and pipe live as long as the object.
class QuitOnSignal {
public:
    QuitOnSignal() {
        if (::pipe(s_signalPipe) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(s_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] { QApplication::quit(); });
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, [](int) {
                const char byte = 1;
                [[maybe_unused]] const auto written = ::write(s_signalPipe[1], &byte, 1);
            });
    }
    ~QuitOnSignal() {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, SIG_DFL);
        m_notifier.reset();
        for (int& fd : s_signalPipe)
            if (fd >= 0)
                ::close(std::exchange(fd, -1));
    }
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// The toolkit ends the process with exit(1) when the X server goes away, past this program's own
// words: they are said here, once the board has stopped its worker.
void SayWhetherTheDisplayClosed() {
    if (CurrentDesktop().DisplayClosed())
        std::cerr << "twinfold-aide: the X display closed" << std::endl;
}

} // namespace

int RunMainWindow(const std::vector<std::string>& args, int argc, char** argv, std::ostream& err) {
    try {
        const Arguments a(args, 0, {"--start"}, {"--trace"});
        a.ExpectWords(0);
        // The desktop first: without a display Qt would end the process with a message of its own.
        DesktopConnection connection = OpenDesktop();
        if (!connection.desktop)
            throw RunError(connection.problem);
        ScopedDesktop scope(*connection.desktop);
        std::atexit(SayWhetherTheDisplayClosed);

        DisableToolkitScaling();
        QApplication application(argc, argv);
        CTwinfoldDlg window(MainController::Options{.autoStart = a.Flag("--start")});
        if (const auto trace = a.Value("--trace"); trace && !window.Session().Trace().OpenFile(*trace))
            throw UsageError("cannot write the trace file \"" + *trace + "\"");
        BugReportOptions report;
        report.version = ProgramVersion();
        report.recognise = RecogniseInOwnProcess;
        window.SetBugReportOptions(std::move(report));
        window.StartNewsTicker();
        const QuitOnSignal quitOnSignal;
        window.show();
        return QApplication::exec();
    } catch (const CommandError& e) {
        err << "twinfold-aide: " << e.What() << '\n';
        return e.ExitStatus();
    }
}
