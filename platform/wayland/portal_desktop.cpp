#include "platform/wayland/portal_desktop.h"

#include "platform/wayland/global_shortcuts.h"
#include "platform/wayland/pipewire_stream.h"
#include "platform/wayland/portal_session.h"
#include "platform/wayland/portal_share.h"
#include "platform/wayland/stream_pointer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

namespace {

// The stream's pictures come late (the browser draws, the compositor draws, then the copy): after a
// press or a key, a capture waits this long at most for the picture to change and then stay still.
constexpr auto kPressSettle = std::chrono::milliseconds(1000);

// Each kind of session keeps its own token: the portal's answer for one says nothing of the other's.
constexpr const char* kWatchTokenFile = "screen-cast-restore-token";
constexpr const char* kRemoteTokenFile = "portal-restore-token";

// Milliseconds from `start` to `t`, none for a time before it.
std::uint64_t MsSince(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point t) {
    return t <= start ? 0
                      : static_cast<std::uint64_t>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
}

} // namespace

struct PortalDesktop::Impl {
    explicit Impl(const std::string& stateFolder)
        : stateFolder(stateFolder), watchToken(stateFolder, kWatchTokenFile),
          remoteToken(stateFolder, kRemoteTokenFile) {}

    const std::string stateFolder;
    const RestoreTokenFile watchToken;
    const RestoreTokenFile remoteToken;
    PortalSession::Offer offer;
    Point streamSize;         // the stream's size as the portal gives it: the pointer's coordinates
    bool cursorShown = false; // the stream says where the cursor is, the user's moves too
    PipeWireStream stream;
    // After the stream, so that the share is closed before the stream's consumer goes.
    PortalSession session;
    // The remote-control session the input goes to, once asked for; none while only watching.
    std::unique_ptr<PortalSession> remote;

    StreamPointer pointer;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::set<MouseButton> held;
    // When the first button or key since the last capture was sent, and the picture's changes then.
    std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> pressed;
    std::mutex lock; // one caller at a time on the portal session (its bus and main context)

    // Its own bus connection: a shortcut is bound and pressed beside the worker's input.
    GlobalShortcuts stopKey;
    mutable std::mutex stopKeyLock;

    void Pressed() {
        if (!pressed)
            pressed.emplace(std::chrono::steady_clock::now(), stream.Changes());
    }

    void SendButton(MouseButton button, bool down) {
        if (!remote)
            return;
        Pressed();
        remote->NotifyPointerButton(LinuxButton(button), down);
    }

    void SendKey(Key key, bool down) {
        if (!remote)
            return;
        Pressed();
        remote->NotifyKeyboardKeycode(LinuxKey(key), down);
    }

    // The share has ended: the watching session, its stream, or the remote control the clicks need.
    bool Closed() {
        session.Pump();
        if (remote)
            remote->Pump();
        return session.Closed() || stream.Failed() || (remote && remote->Closed());
    }
    // What ended the share: the portal itself, or the stream. A click refused once the stream has gone
    // (the compositor ends remote control with it) is no sign that the portal went.
    bool PortalGone() const {
        return session.PortalGone() || (!stream.Failed() && remote && remote->PortalGone());
    }

    // The picture's size; before the first picture, the size the portal announced.
    Point Size() {
        const Point s = stream.Size();
        return s.x > 0 ? s : streamSize;
    }

    // The portal measures the stream, and the pointer on it, in its own (logical) units, which a scaled
    // monitor's picture of `size` exceeds: the stream's size in those units, or the picture's own where
    // the portal did not say.
    Point StreamUnits(Point size) const { return streamSize.x > 0 && streamSize.y > 0 ? streamSize : size; }

    bool Open(std::string& problem);
};

bool PortalDesktop::Impl::Open(std::string& problem) {
    if (!session.ConnectBus(problem))
        return false;
    const std::optional<PortalSession::Offer> offered = session.ReadOffer(problem);
    if (!offered)
        return false;
    offer = *offered;
    const std::optional<PortalSession::Share> share =
        OpenShare(session, PortalSession::Kind::ScreenCast, offer, watchToken, problem);
    if (!share)
        return false;
    streamSize = share->size;
    cursorShown = offer.cursor == PortalSession::CursorMode::Metadata;
    const int fd = session.OpenPipeWireRemote(problem);
    if (fd < 0 || !stream.Start(fd, share->node, streamSize, problem))
        return false;
    if (!stream.WaitForFirstFrame()) {
        problem = "The shared monitor's PipeWire stream showed no picture.";
        return false;
    }
    if (streamSize.x <= 0 || streamSize.y <= 0)
        streamSize = stream.Size();
    return true;
}

PortalDesktop::PortalDesktop(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PortalDesktop::~PortalDesktop() = default;

std::string PortalDesktop::DefaultStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/')
        return std::string(state) + "/twinfold-aide";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/state/twinfold-aide";
    return {};
}

std::unique_ptr<PortalDesktop> PortalDesktop::Connect(const std::string& stateFolder, std::string& problem) {
    auto x = std::make_unique<Impl>(stateFolder);
    if (!x->Open(problem))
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
    return m_impl->Size();
}

std::string PortalDesktop::WindowManagerName() {
    return "Wayland (desktop portal)";
}

bool PortalDesktop::DisplayClosed() {
    std::lock_guard lock(m_impl->lock);
    return m_impl->Closed();
}

std::string PortalDesktop::ClosedDisplayWords() const {
    return m_impl->PortalGone() ? "the desktop portal went away" : "the screen-cast stream ended";
}

bool PortalDesktop::CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) {
    Impl& x = *m_impl;
    return CopyClipped(
        r, x.Size(), out, bitsPerPixel, [&](const Rect& area, std::uint32_t* at, int outWidth) {
            std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> pressed;
            {
                std::lock_guard lock(x.lock);
                pressed = std::exchange(x.pressed, std::nullopt);
            }
            if (pressed)
                x.stream.WaitForChange(pressed->second, pressed->first + kPressSettle);
            return x.stream.Copy(area, at, outWidth);
        });
}

std::optional<std::uint64_t> PortalDesktop::PictureVersion() {
    Impl& x = *m_impl;
    {
        // After a press the picture is about to change: the next copy waits for that.
        std::lock_guard lock(x.lock);
        if (x.pressed)
            return std::nullopt;
    }
    if (x.stream.Failed())
        return std::nullopt;
    return x.stream.Changes();
}

bool PortalDesktop::CanReadUserPointer() const {
    return m_impl->cursorShown;
}

Point PortalDesktop::PointerPosition() {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    // Every place in turn, so that one that shows a move of the program's own is not lost behind the
    // user's next.
    const Point size = x.Size();
    const Point units = x.StreamUnits(size);
    for (const auto& cursor : x.stream.TakeCursors()) {
        const Point at{static_cast<int>(static_cast<long long>(cursor.at.x) * size.x / std::max(units.x, 1)),
                       static_cast<int>(static_cast<long long>(cursor.at.y) * size.y / std::max(units.y, 1))};
        x.pointer.Shown(OnMonitor(at, size), MsSince(x.started, cursor.arrived));
    }
    return x.pointer.Position(MsSince(x.started, std::chrono::steady_clock::now()));
}

void PortalDesktop::MovePointer(Point screen) {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    const Point size = x.Size();
    const Point p = OnMonitor(screen, size);
    x.pointer.Moved(p, MsSince(x.started, std::chrono::steady_clock::now()));
    // In the stream's units, on the pixel's middle.
    const Point units = x.StreamUnits(size);
    const double sx = size.x > 0 ? double(units.x) / size.x : 1.0;
    const double sy = size.y > 0 ? double(units.y) / size.y : 1.0;
    if (x.remote)
        x.remote->NotifyPointerMotionAbsolute((p.x + 0.5) * sx, (p.y + 0.5) * sy);
}

void PortalDesktop::PressButton(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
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
    std::lock_guard lock(m_impl->lock);
    m_impl->SendKey(key, true);
}

void PortalDesktop::ReleaseKey(Key key) {
    std::lock_guard lock(m_impl->lock);
    m_impl->SendKey(key, false);
}

bool PortalDesktop::PrepareInput(std::string& problem) {
    Impl& x = *m_impl;
    {
        std::lock_guard lock(x.lock);
        // A remote session that ended is not asked for again: the share as a whole has ended with it.
        if (x.Closed()) {
            problem = "The screen share has ended.";
            return false;
        }
        if (x.remote)
            return true;
    }
    // Not under the lock: the dialog can take minutes, and the picture is read meanwhile.
    auto remote = std::make_unique<PortalSession>();
    if (!remote->ConnectBus(problem) ||
        !OpenShare(*remote, PortalSession::Kind::RemoteDesktop, x.offer, x.remoteToken, problem))
        return false;
    std::lock_guard lock(x.lock);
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
