/*
 * Answers the desktop interface for an X11 display by passing calls on to three helpers, for
 * windows, input and captures, which share one xcb connection. Connect opens that connection
 * before anything else, so an object exists only when the connection succeeded. It also keeps the
 * display name, because the stop key later opens a second connection to the same display. Time and
 * sleeping come from the steady clock helpers and involve no X request.
 */
#include "platform/x11/x11_desktop.h"

#include "platform/steady_clock.h"
#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_windows.h"

#include <cstdlib>

namespace {

// Whether the session around the display is a Wayland one, by what it tells its programs.
bool WaylandInEnvironment() {
    // Either variable may be unset, so each pointer is tested before it is read. An empty
    // WAYLAND_DISPLAY counts as unset.
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    return (waylandDisplay && *waylandDisplay) || (session && std::string(session) == "wayland");
}

} // namespace

// The parts of the desktop, each on the one connection; they go before it does.
struct X11Desktop::Impl {
    // Must stay the first member: members are built in declaration order, and the helpers'
    // constructors take *connection.
    std::unique_ptr<X11Connection> connection;
    X11Windows windows;
    X11Input input;
    X11Capture capture;
    bool wayland; // the server is XWayland, or the session says it is Wayland's

    // `wayland` has to be declared after `capture`, whose answer it reads here. It is worked out
    // once, so a later CopyWindows does not change what WaylandSession reports.
    explicit Impl(std::unique_ptr<X11Connection> c)
        : connection(std::move(c)), windows(*connection), input(*connection), capture(*connection),
          wayland(capture.CopiesWindows() || WaylandInEnvironment()) {}
};

std::unique_ptr<X11Desktop> X11Desktop::Connect(const char* displayName, std::string& problem) {
    auto connection = X11Connection::Open(displayName, problem);
    if (!connection)
        return nullptr;
    // The constructor is private, so std::make_unique cannot call it.
    auto desktop = std::unique_ptr<X11Desktop>(new X11Desktop(std::make_unique<Impl>(std::move(connection))));
    // nullptr is kept as an empty string, which GrabStopKey turns back into nullptr, so both
    // connections fall back to $DISPLAY.
    desktop->m_displayName = displayName ? displayName : "";
    return desktop;
}

X11Desktop::X11Desktop(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defaulted here rather than in the header because unique_ptr can only delete Impl where the type
// is complete.
X11Desktop::~X11Desktop() = default;

std::vector<WindowInfo> X11Desktop::TopLevelWindows() {
    return m_impl->windows.TopLevelWindows();
}

std::optional<WindowInfo> X11Desktop::GetWindow(WindowId id) {
    return m_impl->windows.GetWindow(id);
}

std::vector<ChildWindow> X11Desktop::Descendants(WindowId id) {
    return m_impl->windows.Descendants(id);
}

WindowHit X11Desktop::WindowFromPoint(Point p) {
    return m_impl->windows.WindowFromPoint(p);
}

WindowId X11Desktop::ActiveWindow() {
    return m_impl->windows.ActiveWindow();
}

bool X11Desktop::Activate(WindowId id) {
    return m_impl->windows.Activate(id);
}

WindowId X11Desktop::RootWindow() {
    return m_impl->connection->Root();
}

Point X11Desktop::ScreenSize() {
    const xcb_screen_t& screen = m_impl->connection->Screen();
    return {screen.width_in_pixels, screen.height_in_pixels};
}

bool X11Desktop::DisplayClosed() {
    return m_impl->connection->Closed();
}

std::string X11Desktop::WindowManagerName() {
    return m_impl->windows.WindowManagerName();
}

bool X11Desktop::CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) {
    // The one early failure: `out` and `bitsPerPixel` are left untouched.
    if (r.IsEmpty())
        return false;
    // Set before the next early return, so the caller gets a depth even when nothing is copied.
    bitsPerPixel = m_impl->capture.BitsPerPixel();
    const Rect on = PrepareCapture(r, ScreenSize(), out);
    // Nothing to fetch from the server counts as success, with `out` as PrepareCapture left it.
    if (on.IsEmpty())
        return true;
    return m_impl->capture.Copy(r, on, out);
}

Point X11Desktop::PointerPosition() {
    return m_impl->input.PointerPosition();
}

void X11Desktop::MovePointer(Point p) {
    m_impl->input.MovePointer(p);
}

void X11Desktop::PressButton(MouseButton button) {
    m_impl->input.PressButton(button);
}

void X11Desktop::ReleaseButton(MouseButton button) {
    m_impl->input.ReleaseButton(button);
}

bool X11Desktop::IsButtonDown(MouseButton button) {
    return m_impl->input.IsButtonDown(button);
}

void X11Desktop::PressKey(Key key) {
    m_impl->input.PressKey(key);
}

void X11Desktop::ReleaseKey(Key key) {
    m_impl->input.ReleaseKey(key);
}

std::uint64_t X11Desktop::NowMs() {
    return SteadyNowMs();
}

void X11Desktop::SleepMs(int ms) {
    SleepForMs(ms);
}

bool X11Desktop::UsesSharedMemory() const {
    return m_impl->capture.UsesSharedMemory();
}

bool X11Desktop::WaylandSession() {
    return m_impl->wayland;
}

bool X11Desktop::CopiesWindows() const {
    return m_impl->capture.CopiesWindows();
}

void X11Desktop::CopyWindows() {
    m_impl->capture.CopyWindows();
}
