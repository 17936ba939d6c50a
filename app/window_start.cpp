#include "app/window_start.h"

#include "app/arguments.h"
#include "platform/open_desktop.h"
#include "ui/toolkit_scaling.h"
#include "ui/twinfold_dlg.h"

#include <QApplication>
#include <ostream>

int RunMainWindow(const std::vector<std::string>& args, int argc, char** argv, std::ostream& err) {
    try {
        const Arguments a(args, 0, {"--start"}, {"--trace"});
        a.ExpectWords(0);
        // The desktop first: without a display Qt would end the process with a message of its own.
        DesktopConnection connection = OpenDesktop();
        if (!connection.desktop)
            throw RunError(connection.problem);
        ScopedDesktop scope(*connection.desktop);

        DisableToolkitScaling();
        QApplication application(argc, argv);
        CTwinfoldDlg window(MainController::Options{.autoStart = a.Flag("--start")});
        if (const auto trace = a.Value("--trace"); trace && !window.Session().Trace().OpenFile(*trace))
            throw UsageError("cannot write the trace file \"" + *trace + "\"");
        window.show();
        return QApplication::exec();
    } catch (const CommandError& e) {
        err << "twinfold-aide: " << e.What() << '\n';
        return e.ExitStatus();
    }
}
