#include "platform/desktop.h"

#include <chrono>
#include <thread>

void Desktop::RegisterOwnWindow(WindowId id) {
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
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void EmptyDesktop::SleepMs(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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
