#pragma once

#include "base/geometry.h"
#include "platform/desktop.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

class X11Connection;

// The pointer and the keyboard of an X11 display: moves, presses and releases made through XTEST,
// which the server takes for the user's own, and the state of the buttons, read from the pointer
// devices where XInput 2 tells them apart. Buttons are logical ones: the pointer mapping decides which
// physical button makes each.
class X11Input {
public:
    // Finds out whether the server reports each device's buttons.
    explicit X11Input(X11Connection& conn);
    X11Input(const X11Input&) = delete;
    X11Input& operator=(const X11Input&) = delete;

    Point PointerPosition();
    void MovePointer(Point screen);
    void PressButton(MouseButton button);
    void ReleaseButton(MouseButton button);
    // True while a pointer device holds the button, whether the user's hand or this program's press.
    bool IsButtonDown(MouseButton button);
    void PressKey(Key key);
    void ReleaseKey(Key key);

private:
    std::vector<std::uint8_t> PointerMap();
    std::uint8_t Physical(MouseButton button);
    std::optional<bool> DeviceButtonDown(MouseButton button);
    void FakeButton(MouseButton button, bool press);
    void FakeKey(Key key, bool press);

    X11Connection& m_conn;
    std::mutex m_keyLock;
    // Fills its cache lazily, so guarded by m_keyLock.
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> m_keySymbols;
    bool m_deviceStates = false; // the server tells each input device's buttons apart
};
