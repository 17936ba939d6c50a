/*
 * Gathers what a session knows and shows into a new folder of texts and pictures, for finding out
 * later what went wrong in a game. WriteBugReport makes the folder first, takes one snapshot of
 * the session, captures the pictures while the engine is held still, and then writes the texts. A
 * missing game window or a failed capture is noted in session.txt and the report goes on. A file
 * that cannot be written is remembered in one WriteLog, which is looked at once at the end: an
 * entry there removes the folder.
 */
#include "engine/bug_report.h"

#include "engine/engine.h"
#include "engine/game_session.h"
#include "model/position_text.h"
#include "platform/desktop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The first write that failed, for the one sentence the user reads; later ones add nothing.
class WriteLog {
public:
    // Has to be called right after the failing operation, because it reads errno; the callers set
    // errno beforehand so that an older error is not reported. A failure that leaves errno at 0,
    // as a stream's may, is given as EIO.
    void Failed(const fs::path& file) {
        if (m_failure.empty())
            m_failure = file.filename().string() + " (" + std::strerror(errno != 0 ? errno : EIO) + ")";
    }
    const std::string& Failure() const { return m_failure; }

private:
    std::string m_failure;
};

void WriteText(const fs::path& file, const std::string& text, WriteLog& log) {
    errno = 0;
    std::ofstream out(file, std::ios::binary);
    out << text;
    // Closing flushes: a full disk shows here, if not before.
    out.close();
    if (out.fail())
        log.Failed(file);
}

std::string FolderName(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "%Y-%m-%d_%H-%M-%S", &local);
    return name;
}

// A folder of its own, even for two reports in the same second.
bool MakeReportFolder(const fs::path& parent, std::time_t now, fs::path& folder) {
    std::error_code error;
    fs::create_directories(parent, error);
    if (error)
        return false;
    // Reports hold screenshots and settings: the user's own.
    fs::permissions(parent, fs::perms::owner_all, fs::perm_options::replace, error);
    const std::string base = FolderName(now);
    // create_directory returns false without an error when the folder is there already, so the
    // next name is tried: the base, then base-2, base-3 and so on up to base-99. A real error ends
    // the search at once.
    for (int attempt = 1; attempt < 100; ++attempt) {
        folder = parent / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        if (fs::create_directory(folder, error))
            return true;
        if (error)
            return false;
    }
    return false;
}

// False when there was nothing to capture; a capture that could not be saved is the log's.
bool Capture(Desktop& desktop, const Rect& r, const fs::path& file, int& bitsPerPixel, WriteLog& log) {
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    PixelImage picture;
    if (!desktop.CaptureScreen(r, picture, bitsPerPixel))
        return false;
    errno = 0;
    if (picture.SavePng(file.string()))
        return true;
    log.Failed(file);
    return false;
}

} // namespace

std::string BugReportsFolder(const std::string& stateFolder) {
    fs::path state = stateFolder;
    // A folder given by the caller is used as it stands; the environment counts only when none is
    // given. An empty result tells WriteBugReport that there is nowhere to write.
    if (state.empty()) {
        const char* xdg = std::getenv("XDG_STATE_HOME");
        const char* home = std::getenv("HOME");
        // XDG base directories must be absolute; a relative value is ignored, as the standard says.
        if (xdg != nullptr && xdg[0] == '/')
            state = xdg;
        else if (home != nullptr && home[0] == '/')
            state = fs::path(home) / ".local" / "state";
        else
            return {};
    }
    return (state / "twinfold-aide" / "reports").string();
}

BugReportResult WriteBugReport(GameSession& session, const BugReportOptions& options) {
    BugReportResult result;
    const std::string parent = BugReportsFolder(options.stateFolder);
    if (parent.empty()) {
        result.problem = "cannot write a bug report: neither XDG_STATE_HOME nor HOME names a folder";
        return result;
    }
    fs::path folder;
    if (!MakeReportFolder(parent, options.now != 0 ? options.now : std::time(nullptr), folder)) {
        result.problem = "cannot write a bug report: the folder " + parent + " cannot be created";
        return result;
    }
    result.folder = folder.string();

    Engine& engine = *session.m_engine;
    Desktop& desktop = session.m_desktop;
    // One copy serves both position.txt and session.txt, so the two agree even if the worker plays
    // on while the report is written.
    const SessionSnapshot snapshot = session.Snapshot();
    std::ostringstream notes;
    WriteLog log;

    // The game area as the scan takes it, and the window around it, taken together under the engine's
    // lock so that both show the same moment.
    int bitsPerPixel = 0;
    bool windowSaved = false;
    std::optional<WindowInfo> window;
    {
        const auto still = engine.HoldStill();
        const WindowId id = engine.LastGameWindow();
        // No value here means no picture of the window and "game window: none" in system.txt. The
        // game area is then left out too, even when the snapshot says the game is located.
        window = id != kNoWindow ? desktop.GetWindow(id) : std::nullopt;
        if (snapshot.located && window) {
            if (!Capture(desktop, engine.GameArea(), folder / "game-area.png", bitsPerPixel, log))
                notes << "game area: not captured\n";
        } else {
            notes << "game area: the game is not located\n";
        }
        if (window)
            windowSaved = Capture(desktop, window->rect, folder / "game-window.png", bitsPerPixel, log);
        if (!windowSaved)
            notes << "game window: " << (window ? "not captured" : "no game window known") << "\n";
    }

    WriteText(folder / "position.txt",
              (snapshot.boardFound ? FormatPosition(snapshot.position) : std::string("not read")) + "\n",
              log);
    // Works on the saved picture, so game-window.png must have been written whole first. The
    // caller may leave `recognise` empty, and the report then has no recognise.txt.
    if (windowSaved && options.recognise)
        WriteText(folder / "recognise.txt", options.recognise((folder / "game-window.png").string()), log);

    // session.txt is put together after the captures because their notes form its last lines.
    std::ostringstream state;
    state << "status: " << snapshot.statusText << "\n"
          << "game screen: " << GameScreenName(snapshot.screen) << "\n"
          << "located: " << (snapshot.located ? "yes" : "no") << "\n"
          << "board read: " << (snapshot.boardFound ? "yes" : "no") << "\n"
          << "games ended: " << snapshot.gamesEnded << "\n"
          << "autoplay: " << (snapshot.autoplay ? "on" : "off") << "\n"
          << "worker: " << (snapshot.workerAlive ? "running" : "not running") << "\n"
          << "worker error: " << (snapshot.problem.empty() ? "none" : snapshot.problem) << "\n"
          << "stall: " << (snapshot.stall.empty() ? "none" : snapshot.stall) << "\n"
          << "history: " << (snapshot.history.empty() ? "fine" : snapshot.history) << "\n"
          << notes.str();
    WriteText(folder / "session.txt", state.str(), log);

    std::string trace;
    for (const std::string& line : session.Trace().LastLines())
        trace += line + "\n";
    WriteText(folder / "trace.txt", trace, log);

    // A settings file not made yet has nothing to copy.
    std::error_code error;
    if (!options.settingsFile.empty() && fs::exists(options.settingsFile, error)) {
        errno = 0;
        fs::copy_file(options.settingsFile, folder / "Twinfold.ini", error);
        if (error) {
            // copy_file reports through an error code while WriteLog reads errno, so the code is
            // carried over.
            errno = error.value();
            log.Failed(folder / "Twinfold.ini");
        }
    }

    const Point screen = desktop.ScreenSize();
    std::ostringstream system;
    // bitsPerPixel comes from the captures above and is still 0 when none was tried.
    system << "version: " << options.version << "\n"
           << "screen: " << screen.x << " x " << screen.y << ", " << bitsPerPixel << " bits per pixel\n"
           << "window manager: " << desktop.WindowManagerName() << "\n";
    if (window)
        system << "game window: class " << window->classInstance << " / " << window->className << ", title \""
               << window->title << "\", " << window->rect.right - window->rect.left << " x "
               << window->rect.bottom - window->rect.top << " at (" << window->rect.left << ", "
               << window->rect.top << ")\n";
    else
        system << "game window: none\n";
    WriteText(folder / "system.txt", system.str(), log);

    // Half a report would pass for a whole one: nothing stays of it.
    if (!log.Failure().empty()) {
        // The message is built from the local `folder`, as result.folder is emptied here. A caller
        // gets either ok with a folder, or a problem and no folder.
        fs::remove_all(folder, error);
        result.folder.clear();
        result.problem = "cannot write a bug report: writing " + log.Failure() + " in " + folder.string() +
                         " failed, and the report was removed";
        return result;
    }
    result.ok = true;
    return result;
}
