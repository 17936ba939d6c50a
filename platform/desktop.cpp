/*
 * Supplies the parts of a desktop that depend on no window system: answers for desktops without
 * input permission or a stop key, and helpers built on the virtual queries. The window helpers ask
 * GetWindow afresh, so an answer holds only for that moment. A mutex guards the set of own
 * windows.
 */
#include "platform/desktop.h"

#include "platform/steady_clock.h"

#include <algorithm>

void Desktop::RegisterOwnWindow(WindowId id) {
    // A set holds each id once, so one unregister undoes repeated registrations.
    std::lock_guard lock(m_ownLock);
    m_ownWindows.insert(id);
}

void Desktop::UnregisterOwnWindow(WindowId id) {
    std::lock_guard lock(m_ownLock);
    m_ownWindows.erase(id);
}

bool Desktop::IsOwnWindow(WindowId id) const {
    std::lock_guard lock(m_ownLock);
    return m_ownWindows.contains(id);
}

std::uint64_t EmptyDesktop::NowMs() {
    return SteadyNowMs();
}

void EmptyDesktop::SleepMs(int ms) {
    SleepForMs(ms);
}

bool Desktop::PrepareInput(std::string&) {
    return true;
}

KeyGrab Desktop::GrabStopKey(const KeyChord&) {
    return KeyGrab::Unsupported;
}

void Desktop::ReleaseStopKey() {}

int Desktop::TakeStopKeyPresses() {
    return 0;
}

bool Desktop::IsWindow(WindowId id) {
    return id != kNoWindow && GetWindow(id).has_value();
}

bool Desktop::IsWindowShown(WindowId id) {
    if (id == kNoWindow)
        return false;
    const auto info = GetWindow(id);
    return info && info->visible && !info->minimised;
}

bool Desktop::BringToFront(WindowId id) {
    if (!IsWindowShown(id))
        return false;
    if (ActiveWindow() != id)
        Activate(id);
    // True means the window was shown when checked; Activate's result is not passed on.
    return true;
}

bool Desktop::GetWindowRect(WindowId id, Rect& r) {
    if (id == kNoWindow)
        return false;
    const auto info = GetWindow(id);
    if (!info)
        return false;
    r = info->rect;
    return true;
}

Rect Desktop::PrepareCapture(const Rect& r, Point size, PixelImage& out) {
    // On a 1920-wide screen, r from -10 to 90 is clipped to 0 to 90.
    const Rect on{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, size.x),
                  std::min(r.bottom, size.y)};
    if (out.Width() != r.Width() || out.Height() != r.Height())
        out = PixelImage(r.Width(), r.Height());
    else if (!(on == r))
        std::fill(out.Pixels().begin(), out.Pixels().end(), 0u);
    // Off-screen rectangles come out inverted (left 2000, right 1920), hence the plain empty one.
    return on.IsEmpty() ? Rect{} : on;
}

void Desktop::TypeChord(std::span<const Key> keys) {
    for (const Key key : keys)
        PressKey(key);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        ReleaseKey(*key);
}
