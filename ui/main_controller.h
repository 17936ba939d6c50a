#pragma once

#include "engine/game_session.h"
#include "settings/config.h"
#include "settings/settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

// The main window's timers, by the ids the control loop knows them by.
enum class TimerId {
    Progress = 1000,   // 200 ms while autoplay runs: the worker's cycles, the stop rules, the status
    Clock = 2000,      // 1 s while autoplay runs: the clock and the play-time limit
    Rescan = 3000,     // after Play Hint: reads the game again once the move has settled
    HintExpiry = 4001, // hides a hint that Show Hint brought up
    IdleHint = 4002,   // 1.5 s, always: the buttons and, while autoplay is off, the hint loop
    KeepFront = 5023,  // 5 s, always: keeps the game window in front during autoplay
};

// The four faces of a picture button, as picture ids.
struct ButtonFaces {
    int normal = 0;
    int hover = 0;
    int pressed = 0;
    int disabled = 0;
    friend bool operator==(const ButtonFaces&, const ButtonFaces&) = default;
};

struct ButtonState {
    bool enabled = false;
    std::string caption; // what the button does; its face shows it too
    ButtonFaces faces;
    std::string toolTip;
};

// What the window shows. The widgets copy it after every call into the controller.
struct PanelState {
    ButtonState start, showHint, playHint, collapse;
    std::array<std::string, 2> panes; // the status line and the clock
    bool expanded = true;             // the board view shows
};

// What the controller needs of the window it runs in.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    // Starts the timer with this period; a timer that runs already starts over.
    virtual void StartTimer(TimerId id, int periodMs) = 0;
    virtual void StopTimer(TimerId id) = 0;
    // Repaints the board view from a fresh snapshot of the engine.
    virtual void RefreshView() = 0;
    // Brings the window to the front, and keeps it above other windows while `onTop`.
    virtual void PutInFront(bool onTop) = 0;
    // The wait cursor, while a command blocks (stopping the worker can take seconds).
    virtual void SetBusy(bool busy) = 0;
    // The settings have just been applied; `initial` at start-up. For the parts of the window that
    // follow them by themselves (the tray icon, the start-up sound).
    virtual void SettingsApplied(const Settings& settings, bool initial) = 0;
    // A menu, a dialog or a window of the program's own besides the main window is open: the user is
    // working with the program, and autoplay waits for them.
    virtual bool OwnWindowOpen() const = 0;
};

// The main window's control loop without the window: Start/Stop, Show Hint, Play Hint, Collapse, the
// six timers and the stop rules, the stop key, and applying the settings. The widgets forward their
// clicks and timers here and show State(); tests drive it with the in-memory desktop and its clock.
//
// Everything runs on the window's thread; the worker is the engine's own (through the game session).
class MainController {
public:
    struct Options {
        bool autoStart = false; // press Start once, as soon as the game is located
    };

    MainController(GameSession& session, Config& config, MainWindowHost& host, Options options);
    ~MainController();
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // The start-up steps after the window's own: the collapsed or expanded form the settings file
    // keeps, the settings applied, one look for the game window, the two timers that always run.
    void Open();
    // The window closes: autoplay ends, the timers stop, the stop key is let go.
    void Close();

    void OnStartStop();
    // A menu or window of the program's own opens (`opens`) or closes: autoplay holds its next move at
    // once while one is open.
    void OnOwnWindow(bool opens);
    void OnShowHint();
    void OnPlayHint();
    void OnCollapse();
    void OnTimer(TimerId id);
    // Whether the menu offers to forget the screen-sharing permission (a desktop that keeps one), and
    // the user's choice of it: the next start of the program asks for the share again.
    bool OffersForgetSharePermission() const;
    void OnForgetSharePermission();

    // The one place where the settings take effect: on the window, the engine and the stop key.
    void ApplySettings(bool initial);
    const Settings& GetSettings() const { return m_settings; }
    // New settings (from the options dialog); they take effect with ApplySettings(false).
    void SetSettings(const Settings& settings) { m_settings = settings; }

    const PanelState& State() const { return m_state; }
    // Autoplay is on (the session's word for it).
    bool Running() const { return m_session.IsRunning(); }
    // What the board view paints, taken under the engine's lock.
    SessionSnapshot ViewSnapshot() const { return m_session.Snapshot(); }
    // A sentence for the status line that holds it for kNoticeMs in place of the engine's status, for
    // what the user should be told once (a stop key that cannot be had, an error that ended autoplay).
    void ShowNotice(const std::string& text);
    // A notice that holds the status line until the user has read it (NoticeRead), for what leaves
    // the user without a way they count on (no stop key at all).
    void ShowLastingNotice(const std::string& text);
    // The user has opened the status line's history: a lasting notice has been read.
    void NoticeRead();
    // What the status line said, oldest first, each with its local time ("14:02:07 Playing"), so that
    // a sentence too long for the line, or shown while nobody looked, can be read whole.
    const std::deque<std::string>& StatusHistory() const { return m_statusHistory; }
    // The stop key in force: the chord the last grab took, which is held only while autoplay runs.
    const std::optional<KeyChord>& StopKey() const { return m_stopKeyInForce; }
    // The chord that stops autoplay while this window has the keyboard focus: the one grabbed, else
    // the setting's own where the desktop grabs no keys (Wayland) or every try was refused.
    std::optional<KeyChord> WindowStopKey() const;
    // That chord was pressed in this window.
    void OnStopKeyInWindow();

    // "%H:%M:%S" of a span of milliseconds; the hours start again at 00 after a day.
    static std::string ClockText(std::uint64_t elapsedMs);

    static constexpr int kProgressMs = 200;
    static constexpr int kClockMs = 1000;
    // After autoplay stopped for a move of the mouse, a Start sooner than this is the Stop the user was
    // reaching for.
    static constexpr std::uint64_t kStartAfterMoveStopMs = 1500;
    static constexpr int kIdleHintMs = 1500;
    static constexpr int kKeepFrontMs = 5000;
    static constexpr int kRescanRetryMs = 300;
    static constexpr int kRescanRetries = 10;
    static constexpr int kMinimumPlaySpeedMs = 200;
    // How long a notice (a stop key that cannot be had, an error that ended autoplay) holds the status
    // line before the engine's status shows again.
    static constexpr int kNoticeMs = 8000;
    static constexpr std::size_t kStatusHistoryLines = 50;

private:
    void Start();
    // Ends autoplay if it runs, with the reason for the trace.
    void Stop(const std::string& why);
    // The window's side of an end of autoplay, once the session has stopped.
    void Stopped(const std::string& why);
    void RefreshView();
    void ShowStatus(const std::string& text);
    // The one place the status line changes; a new text joins the history.
    void ShowInStatusLine(const std::string& text);
    void ShowBoardStatus();
    void UpdateButtons();
    void SetStartLook(bool running);
    void SetCollapseLook(bool expanded);
    void GrabStopKey();
    void ReleaseStopKey();
    // Says once, in the status line and the trace, what became of the chosen stop key.
    void ReportStopKey(const std::string& text, bool lasting);

    void OnProgress();
    void OnClock();
    void OnRescan();
    void OnHintExpiry();
    void OnIdleHint();
    void OnKeepFront();

    GameSession& m_session;
    Config& m_config;
    MainWindowHost& m_host;
    Options m_options;
    Settings m_settings;
    PanelState m_state;
    int m_scanRetries = 0;
    std::uint64_t m_startMs = 0;
    std::string m_notice;
    std::uint64_t m_noticeUntil = 0;
    bool m_noticeLasts = false;
    bool m_gameWindowAway = false; // autoplay stopped because the game window was minimised or hidden
    std::optional<std::uint64_t> m_stoppedByMoveAt; // when autoplay last stopped for a move of the mouse
    std::deque<std::string> m_statusHistory;
    std::optional<KeyChord> m_stopKey;        // held now: only while autoplay runs
    std::optional<KeyChord> m_stopKeyInForce; // the chord the last grab took, held or not
    std::string m_stopKeyWords;               // its trigger as the user presses it
    std::string m_stopKeyText;                // the StopKey setting last grabbed (or refused)
    std::optional<KeyChord> m_stopKeySetting; // that setting read as a chord
    bool m_stopKeyReported = false;           // a refused stop key is said once
    std::string m_historyShown;               // the history's problem said last
};
