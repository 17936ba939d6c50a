#include "platform/desktop.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Stands in before a real desktop is installed: no windows, no screen, no pointer; the clock is real.
class CEmptyDesktop final : public Desktop {
public:
    std::vector<WindowInfo> TopLevelWindows() override { return {}; }
    std::optional<WindowInfo> GetWindow(WindowId) override { return std::nullopt; }
    std::vector<ChildWindow> Descendants(WindowId) override { return {}; }
    WindowHit WindowFromPoint(Point) override { return {}; }
    WindowId ActiveWindow() override { return kNoWindow; }
    bool Activate(WindowId) override { return false; }
    WindowId RootWindow() override { return kNoWindow; }
    Point ScreenSize() override { return {}; }
    bool CaptureScreen(const Rect&, CExtBitmap&, int&) override { return false; }
    Point PointerPosition() override { return {}; }
    void MovePointer(Point) override {}
    void PressButton(MouseButton) override {}
    void ReleaseButton(MouseButton) override {}
    bool IsButtonDown(MouseButton) override { return false; }
    void PressKey(Key) override {}
    void ReleaseKey(Key) override {}
    std::uint64_t NowMs() override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    void SleepMs(int ms) override {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

CEmptyDesktop s_emptyDesktop;
std::atomic<Desktop*> s_current{nullptr};

} // namespace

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

KeyGrab Desktop::GrabStopKey(const KeyChord&) {
    return KeyGrab::Unsupported;
}

void Desktop::ReleaseStopKey() {}

int Desktop::TakeStopKeyPresses() {
    return 0;
}

Desktop& CurrentDesktop() {
    Desktop* d = s_current.load();
    return d ? *d : s_emptyDesktop;
}

void SetCurrentDesktop(Desktop* desktop) {
    s_current.store(desktop);
}

ScopedDesktop::ScopedDesktop(Desktop& desktop) : m_previous(s_current.exchange(&desktop)) {}

ScopedDesktop::~ScopedDesktop() {
    s_current.store(m_previous);
}

bool IsWindow(WindowId id) {
    return id != kNoWindow && CurrentDesktop().GetWindow(id).has_value();
}

bool IsWindowShown(WindowId id) {
    if (id == kNoWindow)
        return false;
    const auto info = CurrentDesktop().GetWindow(id);
    return info && info->visible && !info->minimised;
}

bool GetWindowRect(WindowId id, Rect& r) {
    if (id == kNoWindow)
        return false;
    const auto info = CurrentDesktop().GetWindow(id);
    if (!info)
        return false;
    r = info->rect;
    return true;
}
