#include "app/window_start.h"

#include "app/arguments.h"
#include "app/command_line.h"
#include "app/single_copy.h"
#include "engine/verdict_judge.h"
#include "engine/worker_exit_guard.h"
#include "history/history_store.h"
#include "platform/bus_idle_inhibitor.h"
#include "platform/open_desktop.h"
#include "settings/settings.h"
#include "ui/escaped_error.h"
#include "ui/main_window.h"
#include "ui/toolkit_scaling.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QSocketNotifier>
#include <QtGlobal>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <unistd.h>
#include <utility>

namespace {

int s_signalPipe[2] = {-1, -1};

constexpr int kRecogniseTimeoutMs = 20000;
constexpr int kRaiseTimeoutMs = 2000;
constexpr int kEscapedErrorStatus = 1;

// The application whose every event delivery is guarded: an error that escapes a handler ends the event
// loop, to be said once the loop has returned, rather than the process without a word.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        return m_escaped.Guard([&] { return QApplication::notify(receiver, event); },
                               [] { QCoreApplication::exit(kEscapedErrorStatus); });
    }
    const EscapedError& Escaped() const { return m_escaped; }

private:
    EscapedError m_escaped;
};

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaiseAnswer[] = "raised\n";

// The window's local server, by which a second start asks it to come to the front: a full path in the
// lock's folder, which the lock has checked is the user's alone (a bare name would put it in /tmp, where
// another user could listen first).
QString RaiseServerName(const std::string& display) {
    return QString::fromStdString(SingleCopy::RuntimeFolder() + "/twinfold-aide-" +
                                  SingleCopy::DisplayKey(display) + ".raise");
}

// A second start: the first copy's window comes to the front. True only when the window answered that
// it did.
bool AskFirstCopyToRaise(const QString& serverName) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kRaiseTimeoutMs))
        return false;
    socket.write(kRaiseRequest);
    if (!socket.waitForBytesWritten(kRaiseTimeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(kRaiseTimeoutMs))
        answer += socket.readAll();
    return answer == kRaiseAnswer;
}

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

// What Qt says when a thread of its own cannot start, and about a runtime folder it cannot use; the
// handler Qt said things through before; whether the program has said its own line on that folder.
constexpr char kQtThreadRefused[] = "QThread::start: Thread creation error";
constexpr char kQtPaths[] = "QStandardPaths: ";
constexpr char kQtRuntimeFolder[] = "runtime directory";
QtMessageHandler s_previousMessages = nullptr;
bool s_runtimeFolderSaid = false;

// Qt's messages, sorted before they are said. Qt only reports a thread of its own that cannot start
// (its display's event queue, the news download's proxy lookup, a pool of host lookups) and goes on as
// if it ran, to crash or hang soon after: the report ends the program here instead, in one line, with
// the out-of-memory status. A quick exit: the toolkit's own clean-up would wait for the thread that
// never ran; the engine's worker is stopped first, and lets go of the mouse. Qt's complaint about the
// runtime folder is left out once the program has said in its own line what that means for it.
class QtMessages {
public:
    QtMessages() { s_previousMessages = qInstallMessageHandler(&Handle); }
    ~QtMessages() {
        qInstallMessageHandler(s_previousMessages);
        s_runtimeFolderSaid = false;
    }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    void RuntimeFolderSaid() { s_runtimeFolderSaid = true; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (s_runtimeFolderSaid && message.startsWith(QLatin1String(kQtPaths)) &&
            message.contains(QLatin1String(kQtRuntimeFolder)))
            return;
        if (message.startsWith(QLatin1String(kQtThreadRefused))) {
            // The system's reason follows in brackets.
            const QString reason =
                message.mid(static_cast<qsizetype>(std::strlen(kQtThreadRefused))).trimmed();
            std::cerr << "twinfold-aide: not enough memory to run the window: a thread could not start"
                      << (reason.isEmpty() ? QString() : " " + reason).toStdString() << std::endl;
            std::quick_exit(kOutOfMemoryStatus);
        }
        if (s_previousMessages)
            s_previousMessages(type, context, message);
        else
            std::cerr << qFormatLogMessage(type, context, message).toStdString() << std::endl;
    }
};

// The desktop of the main window while it is open, for the words said at exit.
Desktop* s_windowDesktop = nullptr;

class WindowDesktop {
public:
    explicit WindowDesktop(Desktop& desktop) { s_windowDesktop = &desktop; }
    ~WindowDesktop() { s_windowDesktop = nullptr; }
    WindowDesktop(const WindowDesktop&) = delete;
    WindowDesktop& operator=(const WindowDesktop&) = delete;
};

// The toolkit ends the process with exit(1) when the display goes away, past this program's own
// words: they are said here, once the engine has stopped its worker.
void SayWhetherTheDisplayClosed() {
    if (s_windowDesktop && s_windowDesktop->DisplayClosed())
        std::cerr << "twinfold-aide: " << s_windowDesktop->ClosedDisplayWords() << std::endl;
}

} // namespace

int RunMainWindow(const std::vector<std::string>& args, int argc, char** argv, std::ostream& err) {
    try {
        const Arguments a(args, 0, {"--start", "--no-history"}, {"--trace", "--desktop"});
        a.ExpectWords(0);
        QtMessages qtMessages;
        // The desktop first: without a display Qt would end the process with a message of its own.
        DesktopConnection connection = OpenDesktop(ReadDesktopKind(a.Value("--desktop")));
        if (!connection.desktop)
            throw RunError(connection.problem);
        if (!connection.note.empty())
            err << "twinfold-aide: " << connection.note << std::endl;
        const WindowDesktop windowDesktop(*connection.desktop);
        std::atexit(SayWhetherTheDisplayClosed);
        // Registered after the words above, so that it runs before them: the engine's worker stops first.
        static WorkerExitGuard workers;
        std::atexit([] { workers.EndAll(); });
        std::at_quick_exit([] { workers.EndAll(); });

        // One copy per user and display: a second one would click the same moves in lockstep.
        const char* displayVariable = std::getenv("DISPLAY");
        const std::string display = displayVariable ? displayVariable : "";
        SingleCopy::Kind holder = SingleCopy::Kind::Window;
        std::string lockProblem;
        const auto onlyCopy = SingleCopy::Take(display, SingleCopy::Kind::Window, holder, lockProblem);
        const std::string withoutLock =
            lockProblem.empty() ? std::string() : lockProblem + "; running without the one-copy lock";
        if (!withoutLock.empty()) {
            err << "twinfold-aide: " << withoutLock << '\n';
            qtMessages.RuntimeFolderSaid();
        }
        if (!onlyCopy && lockProblem.empty() && holder == SingleCopy::Kind::Play)
            throw RunError("twinfold-aide play runs on this display; two copies would fight over the mouse: "
                           "stop it first");

        // Outlives the window, whose session records into it until it closes.
        HistoryStore history;
        std::optional<VerdictJudge> judge; // judges the recorded deals while the window is open
        DisableToolkitScaling();
        GuardedApplication application(argc, argv);
        if (!onlyCopy && lockProblem.empty()) {
            if (AskFirstCopyToRaise(RaiseServerName(display)))
                err << "twinfold-aide: already running on this display; its window is brought to the front\n";
            else
                err << "twinfold-aide: already running on this display\n";
            return 0;
        }
        // Both outlive the window, whose session keeps the screen awake while it plays and says when
        // it stops by itself.
        const std::unique_ptr<BusIdleInhibitor> awake = BusIdleInhibitor::Open(IsWaylandSession());
        DesktopNotifier notifier;
        MainWindow window(*connection.desktop, MainController::Options{.autoStart = a.Flag("--start")},
                          nullptr, &workers);
        window.Session().KeepAwakeWith(*awake);
        window.NotifyStopsThrough(notifier);
        // Said in the window too, which is all a user who started it from the menu sees.
        if (!withoutLock.empty()) {
            std::string sentence = withoutLock + ".";
            sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
            window.ShowNotice(sentence);
        }
        QLocalServer raiseServer;
        QObject::connect(&raiseServer, &QLocalServer::newConnection, [&] {
            while (QLocalSocket* caller = raiseServer.nextPendingConnection()) {
                QObject::connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
                QObject::connect(caller, &QLocalSocket::readyRead, caller, [&window, caller] {
                    if (!caller->canReadLine())
                        return;
                    if (caller->readLine() == kRaiseRequest) {
                        window.OnRestore();
                        caller->write(kRaiseAnswer);
                        caller->flush();
                    }
                    caller->disconnectFromServer();
                });
            }
        });
        // Only in a folder the lock found to be the user's alone.
        if (onlyCopy) {
            QLocalServer::removeServer(RaiseServerName(display)); // left behind by a copy that crashed
            raiseServer.listen(RaiseServerName(display));
        }
        if (const auto trace = a.Value("--trace"); trace && !window.Session().Trace().OpenFile(*trace))
            throw UsageError("cannot write the trace file \"" + *trace + "\"");
        if (!a.Flag("--no-history") && ReadHistory(Config())) {
            history.Open(HistoryStore::PathIn(HistoryStore::DataFolderFromEnvironment()));
            window.Session().RecordTo(history, ProgramVersion());
            if (history.IsOpen())
                judge.emplace(history.Path());
        }
        BugReportOptions report;
        report.version = ProgramVersion();
        report.recognise = RecogniseInOwnProcess;
        window.SetBugReportOptions(std::move(report));
        window.StartNewsTicker();
        const QuitOnSignal quitOnSignal;
        window.show();
        const int status = QApplication::exec();
        if (const std::string problem = window.Session().Trace().WriteProblem(); !problem.empty())
            err << "twinfold-aide: " << problem << '\n';
        if (!application.Escaped().Escaped())
            return status;
        const std::string sentence = application.Escaped().Sentence();
        window.Session().Note(sentence);
        err << "twinfold-aide: " << sentence << '\n';
        QMessageBox::critical(nullptr, "Twinfold Aide", QString::fromStdString(sentence));
        return application.Escaped().OutOfResources() ? kOutOfMemoryStatus : kEscapedErrorStatus;
    } catch (const CommandError& e) {
        err << "twinfold-aide: " << e.What() << '\n';
        return e.ExitStatus();
    } catch (const std::bad_alloc&) {
        err << "twinfold-aide: not enough memory to open the window\n";
        return kOutOfMemoryStatus;
    }
}
