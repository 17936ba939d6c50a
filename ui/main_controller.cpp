#include "ui/main_controller.h"

#include "base/pictures.h"
#include "engine/status_text.h"
#include "engine/stop_reason.h"
#include "ui/window_keys.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// The hover face of every button is its normal face.
constexpr ButtonFaces kStartFaces{picture::kStartFace, picture::kStartFace, picture::kStartFacePressed,
                                  picture::kStartFaceDisabled};
constexpr ButtonFaces kStopFaces{picture::kStopFace, picture::kStopFace, picture::kStopFacePressed,
                                 picture::kStopFaceDisabled};
constexpr ButtonFaces kShowHintFaces{picture::kShowHintFace, picture::kShowHintFace,
                                     picture::kShowHintFacePressed, picture::kShowHintFaceDisabled};
constexpr ButtonFaces kPlayHintFaces{picture::kPlayHintFace, picture::kPlayHintFace,
                                     picture::kPlayHintFacePressed, picture::kPlayHintFaceDisabled};
constexpr ButtonFaces kCollapseFaces{picture::kCollapseFace, picture::kCollapseFace,
                                     picture::kCollapseFacePressed, picture::kCollapseFaceDisabled};
constexpr ButtonFaces kExpandFaces{picture::kExpandFace, picture::kExpandFace, picture::kExpandFacePressed,
                                   picture::kExpandFaceDisabled};

constexpr int kHintShownMs = 2000;
constexpr int kRescanAfterMoveMs = 100;
constexpr std::uint64_t kDayMs = 24ull * 3600 * 1000;

// A button's tooltip says its key on a line of its own.
std::string WithKey(const std::string& toolTip, const ButtonKey& key) {
    return toolTip + "\n" + ShortcutLine(key);
}

} // namespace

MainController::MainController(GameSession& session, Config& config, MainWindowHost& host, Options options)
    : m_session(session), m_config(config), m_host(host), m_options(options) {
    m_settings.Load(m_config);
    m_state.showHint = {false, "Show Hint", kShowHintFaces,
                        WithKey("Show the next move on the board", window_keys::kShowHint)};
    m_state.playHint = {false, "Play Hint", kPlayHintFaces,
                        WithKey("Play the next move with the mouse", window_keys::kPlayHint)};
    SetStartLook(false);
    SetCollapseLook(true);
}

// Close may already have run: a second pass finds autoplay ended and m_stopKey empty, and just
// kills the timers again. The session and the host must therefore outlive the controller.
MainController::~MainController() {
    Close();
}

std::string MainController::ClockText(std::uint64_t elapsedMs) {
    // Whole days drop out before the split: 90,061,000 ms is a day and 3,661 s, which gives
    // 01:01:01.
    const std::uint64_t seconds = elapsedMs % kDayMs / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

void MainController::Open() {
    m_state.expanded = true;
    if (!ReadExpanded(m_config))
        OnCollapse();
    ApplySettings(true);
    if (!m_session.CanReadUserButtons())
        ShowNotice(std::string("Holding the mouse button cannot stop autoplay on this desktop: use Stop") +
                   (m_session.WatchesPointer(m_stopKeyInForce.has_value()) ? " or move the mouse" : ""));
    m_session.FindGame();
    ShowBoardStatus();
    m_host.StartTimer(TimerId::IdleHint, kIdleHintMs);
    m_host.StartTimer(TimerId::KeepFront, kKeepFrontMs);
    // Enabled by the idle loop once a game window is known.
    m_state.start.enabled = m_state.showHint.enabled = m_state.playHint.enabled = false;
}

void MainController::Close() {
    Stop("the window closed");
    for (const TimerId id : {TimerId::Progress, TimerId::Clock, TimerId::Rescan, TimerId::HintExpiry,
                             TimerId::IdleHint, TimerId::KeepFront})
        m_host.StopTimer(id);
    ReleaseStopKey();
    m_stopKeyInForce.reset();
    m_stopKeyWords.clear();
}

// --- settings ---

void MainController::ApplySettings(bool initial) {
    m_host.PutInFront(m_settings.alwaysOnTop != 0);
    m_settings.playSpeed = std::max(m_settings.playSpeed, kMinimumPlaySpeedMs);
    m_session.SetMouseMoveStop(ReadStopOnMouseMove(m_config));
    RefreshView();
    m_session.Apply(m_settings, ReadStallRescue(m_config));
    // The chord is held only while autoplay runs: other programs keep it while the window watches. A
    // new setting is tried at once, so that a chord taken elsewhere is said now, not at the next start.
    if (m_session.IsRunning() || ReadStopKey(m_config) != m_stopKeyText) {
        GrabStopKey();
        if (!m_session.IsRunning())
            ReleaseStopKey();
    }
    SetStartLook(m_session.IsRunning()); // the ways to stop depend on the settings
    m_host.SettingsApplied(m_settings, initial);
}

void MainController::GrabStopKey() {
    const std::string text = ReadStopKey(m_config);
    if (m_stopKey && text == m_stopKeyText)
        return;
    const bool tried = text == m_stopKeyText;
    m_stopKeyText = text;
    const StopKeyGrab grab = m_session.GrabStopKey(text);
    m_stopKey = grab.grabbed;
    m_stopKeyInForce = grab.grabbed;
    m_stopKeyWords = grab.words;
    m_stopKeySetting = grab.setting;
    // What became of a setting is said when it is first tried, not at every start.
    if (!grab.report.empty() && !tried)
        ReportStopKey(grab.report, grab.lasting);
    SetStartLook(m_session.IsRunning());
}

void MainController::ReleaseStopKey() {
    if (!m_stopKey)
        return;
    m_session.ReleaseStopKey();
    m_stopKey.reset();
}

std::optional<KeyChord> MainController::WindowStopKey() const {
    return m_stopKeyInForce ? m_stopKeyInForce : m_stopKeySetting;
}

void MainController::OnStopKeyInWindow() {
    if (const auto chord = WindowStopKey())
        Stop("the stop key " + chord->Text() + " was pressed");
}

void MainController::ReportStopKey(const std::string& text, bool lasting) {
    // The session's notes get each report, but the status line shows just the first one in this
    // controller's life.
    m_session.Note(text);
    if (m_stopKeyReported)
        return;
    m_stopKeyReported = true;
    if (lasting)
        ShowLastingNotice(text);
    else
        ShowNotice(text);
}

// --- commands ---

void MainController::OnStartStop() {
    if (m_session.IsRunning()) {
        Stop("stopped by the user");
        return;
    }
    // The user who reaches for Stop moves the mouse, which may have stopped autoplay on the way: the
    // press that follows meant Stop, not Start again.
    if (m_stoppedByMoveAt && m_session.NowMs() - *m_stoppedByMoveAt < kStartAfterMoveStopMs)
        return;
    Start();
}

void MainController::Start() {
    if (!m_session.Snapshot().located || !m_session.MouseFree())
        return; // refused without a word, as the disabled button says
    m_host.SetBusy(true);
    m_state.showHint.enabled = m_state.playHint.enabled = false;
    // A re-scan still pending from Play Hint would read the game, and plan, beside the worker.
    m_host.StopTimer(TimerId::Rescan);
    m_startMs = m_session.NowMs();
    if (!m_session.Start()) {
        m_host.SetBusy(false);
        m_state.showHint.enabled = m_state.playHint.enabled = true;
        // The desktop would not give the clicks (its remote-control dialog was declined, say).
        if (!m_session.InputProblem().empty())
            ShowNotice(m_session.InputProblem());
        return;
    }
    GrabStopKey();
    m_session.TakeStopKeyPresses(); // presses from before the start are no stop request
    m_session.Note("autoplay started");
    m_host.StartTimer(TimerId::Progress, kProgressMs);
    m_host.StartTimer(TimerId::Clock, kClockMs);
    OnClock();
    OnProgress();
    if (m_session.IsRunning()) {
        SetStartLook(true);
        m_state.start.enabled = true;
    }
    m_host.SetBusy(false);
}

void MainController::Stop(const std::string& why) {
    if (!m_session.IsRunning())
        return;
    m_host.SetBusy(true);
    m_session.Stop();
    Stopped(why);
}

void MainController::Stopped(const std::string& why) {
    m_host.SetBusy(true);
    m_host.StopTimer(TimerId::Progress);
    m_host.StopTimer(TimerId::Clock);
    m_host.StopTimer(TimerId::Rescan);
    ReleaseStopKey();
    m_session.HoldForOwnWindow(false);
    SetStartLook(false);
    m_state.start.enabled = true;
    m_state.showHint.enabled = m_state.playHint.enabled = true;
    // "No moves left" stays; any other text of the engine comes back with the next refresh.
    if (m_session.Snapshot().status == StatusText::NoMovesLeft)
        ShowBoardStatus();
    else
        ShowStatus(StatusString(StatusText::Monitoring));
    m_session.Note("autoplay stopped: " + why);
    m_host.SetBusy(false);
}

void MainController::OnShowHint() {
    m_scanRetries = 0;
    if (m_session.ShowHint())
        RefreshView();
    else
        ShowBoardStatus();
    m_host.StartTimer(TimerId::HintExpiry, m_session.Snapshot().actionDelayMs + kHintShownMs);
}

void MainController::OnPlayHint() {
    m_scanRetries = 0;
    if (m_session.PlayHint()) {
        if (!m_settings.alwaysHint)
            m_session.ClearHint();
        RefreshView();
        m_host.StartTimer(TimerId::Rescan, m_session.Snapshot().actionDelayMs + kRescanAfterMoveMs);
    } else if (!m_session.InputProblem().empty()) {
        ShowNotice(m_session.InputProblem());
    } else {
        ShowBoardStatus();
    }
}

bool MainController::OffersForgetSharePermission() const {
    return m_session.KeepsSharePermission();
}

void MainController::OnForgetSharePermission() {
    m_session.ForgetSharePermission();
    m_session.Note("screen-sharing permission forgotten");
    ShowNotice("The screen-sharing permission is forgotten: the desktop asks again at the next start.");
}

void MainController::OnCollapse() {
    m_state.expanded = !m_state.expanded;
    SetCollapseLook(m_state.expanded);
    WriteExpanded(m_config, m_state.expanded);
    // A hint cannot be seen in the collapsed window.
    UpdateButtons();
}

// --- timers ---

void MainController::OnTimer(TimerId id) {
    switch (id) {
    case TimerId::Progress:
        return OnProgress();
    case TimerId::Clock:
        return OnClock();
    case TimerId::Rescan:
        return OnRescan();
    case TimerId::HintExpiry:
        return OnHintExpiry();
    case TimerId::IdleHint:
        return OnIdleHint();
    case TimerId::KeepFront:
        return OnKeepFront();
    }
}

void MainController::OnProgress() {
    if (m_session.IsRunning() && m_session.TakeStopKeyPresses() > 0) {
        Stop("the stop key " + m_stopKeyWords + " was pressed");
        return;
    }
    m_session.HoldForOwnWindow(m_session.IsRunning() && m_host.OwnWindowOpen());
    const ProgressResult result = m_session.ProgressTick();
    if (result.cycles > 0)
        RefreshView();
    if (result.stop == StopReason::WorkerFailed)
        ShowNotice(m_session.Problem());
    if (result.stop == StopReason::UserPressed)
        ShowNotice("Autoplay stopped: the mouse button was pressed while it clicked");
    if (result.stop == StopReason::ClicksUnanswered || result.stop == StopReason::MouseMoved)
        ShowNotice(std::string("Autoplay stopped: ") + StopReasonText(result.stop));
    if (result.stop == StopReason::MouseMoved)
        m_stoppedByMoveAt = m_session.NowMs();
    // Every window seems gone when the display went: its own words say what happened.
    const bool displayWent =
        result.stop == StopReason::WindowLost && (m_session.DisplayClosed() || m_session.DisplayAway());
    if (result.stop != StopReason::None) // the session has stopped the worker already
        Stopped(displayWent ? m_session.ClosedDisplayWords() : StopReasonText(result.stop));
    m_gameWindowAway = result.stop == StopReason::WindowLost || (m_gameWindowAway && !m_session.IsRunning());
    ShowBoardStatus();
}

void MainController::OnClock() {
    const std::uint64_t now = m_session.NowMs();
    m_state.panes[1] = ClockText(now - m_startMs);
    if (m_session.IsRunning() && PlayTimeIsUp(m_settings.playTime, m_startMs, now)) {
        m_session.Stop(StopReason::TimeLimit); // the history says why
        Stopped(StopReasonText(StopReason::TimeLimit));
    }
}

void MainController::OnRescan() {
    if (m_session.Rescan())
        RefreshView();
    m_host.StopTimer(TimerId::Rescan);
    ShowBoardStatus();
    const SessionSnapshot s = m_session.Snapshot();
    if (!s.boardFound) {
        if (++m_scanRetries <= kRescanRetries)
            m_host.StartTimer(TimerId::Rescan, kRescanRetryMs);
        return;
    }
    // The next move is marked whether or not hints are always shown: Play Hint is one step of a game
    // the user plays along with. Without AlwaysHint the marks go again after a while.
    if (!(s.gameFinished && s.autoplay))
        OnShowHint();
}

void MainController::OnHintExpiry() {
    if (!m_settings.alwaysHint) {
        m_session.SetHintShown(false);
        RefreshView();
    }
    m_host.StopTimer(TimerId::HintExpiry);
}

void MainController::UpdateButtons() {
    const bool running = m_session.IsRunning();
    if (m_session.Snapshot().located) {
        m_state.start.enabled = true;
        m_state.showHint.enabled = m_state.playHint.enabled = !running;
        if (!m_state.expanded)
            m_state.showHint.enabled = false;
    } else {
        // While autoplay runs the button means Stop, so it must stay usable even if the game is no
        // longer located.
        if (!running)
            m_state.start.enabled = false;
        m_state.showHint.enabled = m_state.playHint.enabled = false;
    }
}

void MainController::OnIdleHint() {
    UpdateButtons();
    if (m_session.IsRunning()) {
        RefreshView();
        return;
    }
    m_session.TakeStopKeyPresses(); // nothing to stop
    const IdleResult look = m_session.IdleTick();
    if (look == IdleResult::NoGame) {
        ShowBoardStatus();
        return;
    }
    if (look == IdleResult::Changed && m_settings.alwaysHint) {
        m_session.SetHintShown(true);
        RefreshView();
        m_host.StopTimer(TimerId::HintExpiry);
        m_host.StartTimer(TimerId::HintExpiry, m_session.Snapshot().actionDelayMs + kHintShownMs);
    }
    RefreshView();
    if (m_options.autoStart && m_session.GameLocated()) {
        Start();
        m_options.autoStart =
            !m_session.IsRunning(); // again on the next look while the user holds the button
    }
}

void MainController::OnOwnWindow(bool opens) {
    m_session.HoldForOwnWindow(m_session.IsRunning() && (opens || m_host.OwnWindowOpen()));
}

void MainController::OnKeepFront() {
    m_session.HoldForOwnWindow(m_session.IsRunning() && m_host.OwnWindowOpen());
    m_session.KeepGameInFront();
}

// --- what the window shows ---

void MainController::RefreshView() {
    m_host.RefreshView();
    ShowBoardStatus();
}

void MainController::ShowStatus(const std::string& text) {
    ShowInStatusLine(!m_notice.empty() && (m_noticeLasts || m_session.NowMs() < m_noticeUntil) ? m_notice
                                                                                               : text);
}

void MainController::ShowBoardStatus() {
    // Autoplay ended because the user minimised or hid the game: until the window is back the line says
    // so, not " Waiting" (a closed window still reads "Game Not Found").
    if (m_gameWindowAway && m_session.GameWindowShown())
        m_gameWindowAway = false;
    // The line that says the screen share is being opened again stays.
    const StatusText status = m_session.Snapshot().status;
    if (m_gameWindowAway && status != StatusText::GameNotFound && status != StatusText::ShareReopening) {
        ShowStatus(StatusString(StatusText::Monitoring));
        return;
    }
    // A history that cannot be written is said once; play goes on without it.
    if (std::string history = m_session.HistoryProblem(); !history.empty() && history != m_historyShown) {
        m_historyShown = std::move(history);
        ShowNotice(m_historyShown);
        return;
    }
    ShowStatus(m_session.StatusLine());
}

void MainController::ShowNotice(const std::string& text) {
    if (m_noticeLasts)
        return; // an unread lasting notice keeps the line
    m_notice = text;
    m_noticeUntil = m_session.NowMs() + kNoticeMs;
    ShowInStatusLine(text);
}

void MainController::ShowLastingNotice(const std::string& text) {
    // Replaces a timed notice that is still showing; later timed ones are then ignored until this
    // one is read.
    m_notice = text;
    m_noticeLasts = true;
    ShowInStatusLine(text);
}

void MainController::ShowInStatusLine(const std::string& text) {
    // Ticks pass the same text again and again, so only a change is recorded. One line is added
    // per call, which is why removing a single old one keeps the limit of 50.
    if (text != m_state.panes[0] && !text.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[16];
        std::strftime(stamp, sizeof stamp, "%H:%M:%S ", &local);
        m_statusHistory.push_back(stamp + text);
        if (m_statusHistory.size() > kStatusHistoryLines)
            m_statusHistory.pop_front();
    }
    m_state.panes[0] = text;
}

void MainController::NoticeRead() {
    if (!m_noticeLasts)
        return;
    m_noticeLasts = false;
    // Emptying the text also keeps ShowStatus from bringing it back under an older notice's time.
    m_notice.clear();
    ShowBoardStatus();
}

void MainController::SetStartLook(bool running) {
    std::vector<std::string> ways;
    if (m_stopKeyInForce)
        ways.push_back(m_stopKeyWords + " from anywhere");
    else if (const auto inWindow = WindowStopKey())
        ways.push_back(inWindow->Text() + " in this window");
    if (m_session.CanReadUserButtons())
        ways.emplace_back("holding the mouse button still for 3 seconds");
    if (m_session.WatchesPointer(m_stopKeyInForce.has_value()))
        ways.emplace_back("moving the mouse");
    std::string otherWays;
    for (std::size_t i = 0; i < ways.size(); ++i)
        otherWays += (i > 0 ? ", " : "") + std::string(i + 1 == ways.size() ? "or " : "") + ways[i];
    m_state.start.caption = running ? "Stop" : "Start";
    m_state.start.faces = running ? kStopFaces : kStartFaces;
    std::string toolTip;
    if (otherWays.empty())
        toolTip = running ? "Stop autoplay" : "Play the game by itself until stopped with Stop";
    else
        toolTip = running ? "Stop autoplay (also " + otherWays + ")"
                          : "Play the game by itself until stopped (with Stop, " + otherWays + ")";
    m_state.start.toolTip = WithKey(toolTip, window_keys::kStartStop);
}

void MainController::SetCollapseLook(bool expanded) {
    m_state.collapse.enabled = true;
    m_state.collapse.caption = expanded ? "Collapse" : "Expand";
    m_state.collapse.faces = expanded ? kCollapseFaces : kExpandFaces;
    m_state.collapse.toolTip =
        WithKey(expanded ? "Hide the board" : "Show the board", window_keys::kCollapse);
}
