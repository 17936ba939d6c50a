#include "platform/wayland/portal_desktop.h"

#include "platform/retry_schedule.h"
#include "platform/steady_clock.h"
#include "platform/wayland/global_shortcuts.h"
#include "platform/wayland/pipewire_stream.h"
#include "platform/wayland/portal_session.h"
#include "platform/wayland/portal_share.h"
#include "platform/wayland/stream_pointer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <stop_token>
#include <thread>
#include <utility>

namespace {

// The stream's pictures come late (the browser draws, the compositor draws, then the copy): after a
// press or a key, a capture waits this long at most for the picture to change and then stay still.
constexpr auto kPressSettle = std::chrono::milliseconds(1000);

// Each kind of session keeps its own token: the portal's answer for one says nothing of the other's.
constexpr const char* kWatchTokenFile = "screen-cast-restore-token";
constexpr const char* kRemoteTokenFile = "portal-restore-token";

// A share that the compositor ended (a screen lock, its portal backend restarted) is opened again
// with the kept permission: at once, then this long after each failed try, for this long at most.
constexpr std::uint64_t kReopenEveryMs = 2000;
constexpr std::uint64_t kReopenWithinMs = 60000;

// Milliseconds from `start` to `t`, none for a time before it.
std::uint64_t MsSince(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point t) {
    // The test comes before the conversion because a negative span would turn into a huge unsigned
    // number.
    return t <= start ? 0
                      : static_cast<std::uint64_t>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
}

} // namespace

// One watching share: the portal's session and its monitor's stream.
struct PortalWatch {
    PortalSession::Offer offer;
    Point streamSize;         // the stream's size as the portal gives it: the pointer's coordinates
    bool cursorShown = false; // the stream says where the cursor is, the user's moves too
    PipeWireStream stream;
    // After the stream, so that the share is closed before the stream's consumer goes.
    PortalSession session;

    // The picture's size; before the first picture, the size the portal announced.
    Point Size() {
        const Point s = stream.Size();
        return s.x > 0 ? s : streamSize;
    }

    // The portal measures the stream, and the pointer on it, in its own (logical) units, which a scaled
    // monitor's picture of `size` exceeds: the stream's size in those units, or the picture's own where
    // the portal did not say.
    Point StreamUnits(Point size) const { return streamSize.x > 0 && streamSize.y > 0 ? streamSize : size; }
};

struct PortalDesktop::Impl {
    explicit Impl(const std::string& stateFolder)
        : stateFolder(stateFolder), watchToken(stateFolder, kWatchTokenFile),
          remoteToken(stateFolder, kRemoteTokenFile) {}

    // Whether the share is there, gone for now (being opened again), or gone for good.
    enum class ShareState { Open, Away, Ended };

    const std::string stateFolder;
    const RestoreTokenFile watchToken;
    const RestoreTokenFile remoteToken;
    // Shared with a capture under way, so that a share opened again does not pull the old stream from
    // under it.
    std::shared_ptr<PortalWatch> watch;
    ShareState state = ShareState::Open;
    std::string endedWords;        // what ended the share, once it went
    int returns = 0;               // the times it was opened again
    std::uint64_t versionBase = 0; // the pictures of the shares before this one
    // The remote-control session the input goes to, once asked for; none while only watching.
    std::unique_ptr<PortalSession> remote;

    StreamPointer pointer;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::set<MouseButton> held;
    // When the first button or key since the last capture was sent, and the picture's changes then.
    std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> pressed;
    mutable std::mutex lock; // one caller at a time on the portal sessions (their buses and main contexts)
    std::condition_variable_any reopenWake;

    // Its own bus connection: a shortcut is bound and pressed beside the worker's input.
    GlobalShortcuts stopKey;
    mutable std::mutex stopKeyLock;

    // Last, so that it ends before anything it uses.
    std::jthread reopening;

    // The share as it stands, for a caller outside the lock; nothing while it is away or over.
    std::shared_ptr<PortalWatch> Current() {
        std::lock_guard l(lock);
        return state == ShareState::Open ? watch : nullptr;
    }

    void Pressed() {
        if (!pressed)
            pressed.emplace(std::chrono::steady_clock::now(), watch->stream.Changes());
    }

    void SendButton(MouseButton button, bool down) {
        if (!remote || state != ShareState::Open)
            return;
        Pressed();
        remote->NotifyPointerButton(LinuxButton(button), down);
    }

    void SendKey(Key key, bool down) {
        if (!remote || state != ShareState::Open)
            return;
        Pressed();
        remote->NotifyKeyboardKeycode(LinuxKey(key), down);
    }

    // The share has ended, for now or for good: the watching session, its stream, or the remote
    // control the clicks need. A watching share that the portal or the compositor ended is opened
    // again where its permission is kept; one whose portal or PipeWire went away, or whose remote
    // control alone ended, is over. Under the lock.
    bool Closed() {
        if (state != ShareState::Open)
            return true;
        watch->session.Pump();
        if (remote)
            remote->Pump();
        const bool watchEnded = watch->session.Closed() || watch->stream.Failed();
        if (!watchEnded && !(remote && remote->Closed()))
            return false;
        // A click refused once the stream has gone (the compositor ends remote control with it) is no
        // sign that the portal went.
        const bool portalGone =
            watch->session.PortalGone() || (!watch->stream.Failed() && remote && remote->PortalGone());
        endedWords = portalGone ? "the desktop portal went away" : "the screen-cast stream ended";
        // The compositor ended the share when the monitor's node went, or the portal closed the session;
        // PipeWire itself gone takes every stream with it, and no share comes back soon.
        const bool compositorEnded =
            watch->stream.NodeRemoved() || (watch->session.Closed() && !watch->stream.Failed());
        if (compositorEnded && !portalGone && watch->offer.keepsWatching && !watchToken.Read().empty()) {
            state = ShareState::Away;
            reopening = std::jthread([this](std::stop_token stop) { Reopen(stop); });
        } else {
            state = ShareState::Ended;
        }
        return true;
    }

    // Opens the watching share: through the dialog where the portal shows one, or with `ask` KeptOnly
    // only with the kept permission. Nothing on failure, with one sentence in `problem`.
    std::shared_ptr<PortalWatch> OpenWatch(ShareAsk ask, std::string& problem);
    // Opens the share that went away again, as the schedule allows, until it is back or cannot be.
    void Reopen(std::stop_token stop);
};

std::shared_ptr<PortalWatch> PortalDesktop::Impl::OpenWatch(ShareAsk ask, std::string& problem) {
    auto w = std::make_shared<PortalWatch>();
    if (!w->session.ConnectBus(problem))
        return nullptr;
    const std::optional<PortalSession::Offer> offered = w->session.ReadOffer(problem);
    if (!offered)
        return nullptr;
    w->offer = *offered;
    const std::optional<PortalSession::Share> share =
        OpenShare(w->session, PortalSession::Kind::ScreenCast, w->offer, watchToken, problem, ask);
    if (!share)
        return nullptr;
    w->streamSize = share->size;
    w->cursorShown = w->offer.cursor == PortalSession::CursorMode::Metadata;
    const int fd = w->session.OpenPipeWireRemote(problem);
    if (fd < 0 || !w->stream.Start(fd, share->node, w->streamSize, problem))
        return nullptr;
    if (!w->stream.WaitForFirstFrame()) {
        problem = "The shared monitor's PipeWire stream showed no picture.";
        return nullptr;
    }
    if (w->streamSize.x <= 0 || w->streamSize.y <= 0)
        w->streamSize = w->stream.Size();
    return w;
}

void PortalDesktop::Impl::Reopen(std::stop_token stop) {
    RetrySchedule schedule(SteadyNowMs(), kReopenEveryMs, kReopenWithinMs);
    while (const std::optional<std::uint64_t> at = schedule.NextMs()) {
        {
            std::unique_lock l(lock);
            const std::uint64_t now = SteadyNowMs();
            reopenWake.wait_for(l, stop, std::chrono::milliseconds(*at > now ? *at - now : 0),
                                [] { return false; });
        }
        if (stop.stop_requested())
            return;
        std::string problem;
        std::shared_ptr<PortalWatch> opened = OpenWatch(ShareAsk::KeptOnly, problem);
        if (opened) {
            // The old share goes outside the lock: closing it waits for the portal.
            std::shared_ptr<PortalWatch> old;
            std::unique_ptr<PortalSession> oldRemote;
            std::lock_guard l(lock);
            old = std::exchange(watch, std::move(opened));
            versionBase += old->stream.Changes() + 1;
            // Remote control ended with the share: the next click asks for it again.
            oldRemote = std::move(remote);
            held.clear();
            pressed.reset();
            state = ShareState::Open;
            ++returns;
            return;
        }
        // A refused permission is dropped: nothing can open the share without the user now.
        if (watchToken.Read().empty())
            break;
        schedule.Failed(SteadyNowMs());
    }
    std::lock_guard l(lock);
    state = ShareState::Ended;
}

PortalDesktop::PortalDesktop(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defined here, where Impl is a complete type, because deleting it through std::unique_ptr needs
// that.
PortalDesktop::~PortalDesktop() = default;

std::string PortalDesktop::DefaultStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // The XDG base directory rules have a relative path ignored, hence the test for a leading
    // slash.
    if (state && *state == '/')
        return std::string(state) + "/twinfold-aide";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/state/twinfold-aide";
    // An empty folder turns off both reading and writing of the token, so the user is asked at
    // each start.
    return {};
}

std::unique_ptr<PortalDesktop> PortalDesktop::Connect(const std::string& stateFolder, std::string& problem) {
    auto x = std::make_unique<Impl>(stateFolder);
    x->watch = x->OpenWatch(ShareAsk::Dialog, problem);
    if (!x->watch)
        return nullptr;
    return std::unique_ptr<PortalDesktop>(new PortalDesktop(std::move(x)));
}

std::vector<MonitorDesktop::MonitorWindow> PortalDesktop::Monitors() {
    // Once the share has ended the monitor is gone, as every window is from a closed X display.
    {
        std::lock_guard lock(m_impl->lock);
        if (m_impl->Closed())
            return {};
    }
    const Point size = ScreenSize();
    return {{kMonitorWindow, {"Shared monitor", "monitor", "Portal"}, {0, 0, size.x, size.y}}};
}

Point PortalDesktop::ScreenSize() {
    std::lock_guard lock(m_impl->lock);
    return m_impl->watch->Size();
}

std::string PortalDesktop::WindowManagerName() {
    return "Wayland (desktop portal)";
}

bool PortalDesktop::DisplayClosed() {
    std::lock_guard lock(m_impl->lock);
    m_impl->Closed();
    return m_impl->state == Impl::ShareState::Ended;
}

bool PortalDesktop::DisplayAway() {
    std::lock_guard lock(m_impl->lock);
    m_impl->Closed();
    return m_impl->state == Impl::ShareState::Away;
}

int PortalDesktop::DisplayReturns() {
    std::lock_guard lock(m_impl->lock);
    return m_impl->returns;
}

std::string PortalDesktop::ClosedDisplayWords() const {
    std::lock_guard lock(m_impl->lock);
    return m_impl->endedWords.empty() ? "the screen-cast stream ended" : m_impl->endedWords;
}

bool PortalDesktop::CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) {
    Impl& x = *m_impl;
    const std::shared_ptr<PortalWatch> watch = x.Current();
    if (!watch)
        return false;
    return CopyClipped(
        r, watch->Size(), out, bitsPerPixel, [&](const Rect& area, std::uint32_t* at, int outWidth) {
            std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> pressed;
            {
                std::lock_guard lock(x.lock);
                pressed = std::exchange(x.pressed, std::nullopt);
            }
            if (pressed)
                watch->stream.WaitForChange(pressed->second, pressed->first + kPressSettle);
            return watch->stream.Copy(area, at, outWidth);
        });
}

std::optional<std::uint64_t> PortalDesktop::PictureVersion() {
    Impl& x = *m_impl;
    std::shared_ptr<PortalWatch> watch;
    {
        // After a press the picture is about to change: the next copy waits for that.
        std::lock_guard lock(x.lock);
        if (x.pressed || x.state != Impl::ShareState::Open)
            return std::nullopt;
        watch = x.watch;
    }
    if (watch->stream.Failed())
        return std::nullopt;
    // A share opened again counts on from the old one's pictures, so that no version comes twice.
    return watch->stream.Changes() + x.versionBase;
}

bool PortalDesktop::CanReadUserPointer() const {
    std::lock_guard lock(m_impl->lock);
    return m_impl->watch->cursorShown;
}

Point PortalDesktop::PointerPosition() {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    // Every place in turn, so that one that shows a move of the program's own is not lost behind the
    // user's next.
    const Point size = x.watch->Size();
    const Point units = x.watch->StreamUnits(size);
    for (const auto& cursor : x.watch->stream.TakeCursors()) {
        const Point at{static_cast<int>(static_cast<long long>(cursor.at.x) * size.x / std::max(units.x, 1)),
                       static_cast<int>(static_cast<long long>(cursor.at.y) * size.y / std::max(units.y, 1))};
        x.pointer.Shown(OnMonitor(at, size), MsSince(x.started, cursor.arrived));
    }
    return x.pointer.Position(MsSince(x.started, std::chrono::steady_clock::now()));
}

void PortalDesktop::MovePointer(Point screen) {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    const Point size = x.watch->Size();
    const Point p = OnMonitor(screen, size);
    x.pointer.Moved(p, MsSince(x.started, std::chrono::steady_clock::now()));
    // In the stream's units, on the pixel's middle.
    const Point units = x.watch->StreamUnits(size);
    const double sx = size.x > 0 ? double(units.x) / size.x : 1.0;
    const double sy = size.y > 0 ? double(units.y) / size.y : 1.0;
    if (x.remote && x.state == Impl::ShareState::Open)
        x.remote->NotifyPointerMotionAbsolute((p.x + 0.5) * sx, (p.y + 0.5) * sy);
}

void PortalDesktop::PressButton(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
    // The set follows what was asked for: Notify reports no failure, so a press the portal refused
    // still counts as held until it is released.
    m_impl->held.insert(button);
    m_impl->SendButton(button, true);
}

void PortalDesktop::ReleaseButton(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
    m_impl->held.erase(button);
    m_impl->SendButton(button, false);
}

bool PortalDesktop::IsButtonDown(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
    return m_impl->held.contains(button);
}

void PortalDesktop::PressKey(Key key) {
    // Keys are not kept in `held`, but like buttons they make the next capture wait for the
    // picture to change.
    std::lock_guard lock(m_impl->lock);
    m_impl->SendKey(key, true);
}

void PortalDesktop::ReleaseKey(Key key) {
    std::lock_guard lock(m_impl->lock);
    m_impl->SendKey(key, false);
}

bool PortalDesktop::PrepareInput(std::string& problem) {
    Impl& x = *m_impl;
    PortalSession::Offer offer;
    {
        std::lock_guard lock(x.lock);
        // A remote session that ended is not asked for again while its share is away: the share as a
        // whole has ended with it, and the share opened again asks anew.
        if (x.Closed()) {
            problem = x.state == Impl::ShareState::Away ? "The screen share ended; it is being opened again."
                                                        : "The screen share has ended.";
            return false;
        }
        if (x.remote)
            return true;
        offer = x.watch->offer;
    }
    // Not under the lock: the dialog can take minutes, and the picture is read meanwhile.
    auto remote = std::make_unique<PortalSession>();
    if (!remote->ConnectBus(problem) ||
        !OpenShare(*remote, PortalSession::Kind::RemoteDesktop, offer, x.remoteToken, problem))
        return false;
    std::lock_guard lock(x.lock);
    // The share may have gone meanwhile; the session opened for it then ends unused.
    if (x.state != Impl::ShareState::Open) {
        problem = "The screen share has ended.";
        return false;
    }
    x.remote = std::move(remote);
    return true;
}

bool PortalDesktop::KeepsSharePermission() const {
    return !m_impl->stateFolder.empty();
}

void PortalDesktop::ForgetSharePermission() {
    m_impl->watchToken.Remove();
    m_impl->remoteToken.Remove();
}

KeyGrab PortalDesktop::GrabStopKey(const KeyChord& chord) {
    std::lock_guard lock(m_impl->stopKeyLock);
    switch (m_impl->stopKey.Bind(chord)) {
    case GlobalShortcuts::Result::Bound:
        return KeyGrab::Grabbed;
    case GlobalShortcuts::Result::Refused:
        return KeyGrab::Taken;
    case GlobalShortcuts::Result::Unsupported:
        break;
    }
    return KeyGrab::Unsupported;
}

void PortalDesktop::ReleaseStopKey() {
    std::lock_guard lock(m_impl->stopKeyLock);
    m_impl->stopKey.Release();
}

int PortalDesktop::TakeStopKeyPresses() {
    std::lock_guard lock(m_impl->stopKeyLock);
    return m_impl->stopKey.TakeActivations();
}

std::string PortalDesktop::StopKeyWords() const {
    std::lock_guard lock(m_impl->stopKeyLock);
    return m_impl->stopKey.Trigger();
}
