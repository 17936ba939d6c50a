/*
 * Keeps a simulated desktop in memory: a list of windows, front first, whose pixels CaptureScreen
 * composes into an image, and a pointer, buttons and keys whose use by the program is recorded as
 * events. The test-side methods alter this state, and the Desktop overrides read it or act on it.
 * The mutex is recursive because methods call one another, and the test's click answer, while
 * holding it. m_picture also rises for a call whose id matches no window, so a new version means
 * that the screen may have changed, not that it did.
 */
#include "platform/fake/fake_desktop.h"

#include <algorithm>
#include <utility>

FakeDesktop::FakeDesktop(int width, int height, std::uint32_t background)
    : m_width(width), m_height(height), m_background(background) {}

// Returns a pointer into m_windows, or null for an unknown id. The lock taken here ends with the
// call, so the caller must hold the mutex itself, and must drop the pointer once windows are
// added, removed or reordered.
FakeDesktop::Window* FakeDesktop::Find(WindowId id) {
    std::lock_guard lock(m_mutex);
    for (Window& w : m_windows)
        if (w.info.id == id)
            return &w;
    return nullptr;
}

WindowId FakeDesktop::AddWindow(const WindowSetup& setup) {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    Window w;
    // Ids count up from 0x100, clear of kRoot, and descendants draw from the same counter, so the
    // two kinds never share an id.
    w.info.id = m_nextId++;
    w.info.title = setup.title;
    w.info.classInstance = setup.classInstance;
    w.info.className = setup.className;
    w.info.visible = true;
    w.info.rect = setup.rect;
    w.info.type = setup.type;
    w.fill = setup.fill;
    w.keepAbove = setup.keepAbove;
    w.pixels = PixelImage(setup.rect.Width(), setup.rect.Height(), setup.fill);
    // The front of the list is the top of the stack, so a new window starts above even those with
    // keepAbove set. `w` is moved from here, which is why the id is read back from the list.
    m_windows.insert(m_windows.begin(), std::move(w));
    m_active = m_windows.front().info.id;
    return m_active;
}

void FakeDesktop::Draw(WindowId id, const PixelImage& image, Point at) {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    Window* w = Find(id);
    if (!w)
        return;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            // Pixels that fall outside the window are dropped: with at.x = -3 the image's first
            // three columns are skipped.
            const int tx = at.x + x, ty = at.y + y;
            if (tx >= 0 && ty >= 0 && tx < w->pixels.Width() && ty < w->pixels.Height())
                w->pixels.Row(ty)[tx] = image.Row(y)[x];
        }
}

void FakeDesktop::FillRect(WindowId id, const Rect& r, std::uint32_t pixel) {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    Window* w = Find(id);
    if (!w)
        return;
    // The rectangle is in window coordinates and clipped to the window's pixels; its right and
    // bottom edges are exclusive.
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, w->pixels.Height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, w->pixels.Width()); ++x)
            w->pixels.Row(y)[x] = pixel;
}

void FakeDesktop::MoveWindow(WindowId id, Point topLeft) {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    if (Window* w = Find(id)) {
        Rect& r = w->info.rect;
        // The new rectangle is built in full before it is assigned, so Width and Height still read
        // the old one: 100,50,1100,850 moved to 0,0 becomes 0,0,1000,800.
        r = {topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height()};
    }
}

void FakeDesktop::ResizeWindow(WindowId id, int width, int height) {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    Window* w = Find(id);
    if (!w)
        return;
    PixelImage pixels(width, height, w->fill);
    // Only the overlap of the old and new sizes is copied. Going from 1000 by 800 to 600 by 900
    // copies 600 pixels in each of 800 rows, and the last 100 rows keep the fill.
    for (int y = 0; y < std::min(height, w->pixels.Height()); ++y)
        std::copy_n(w->pixels.Row(y), std::min(width, w->pixels.Width()), pixels.Row(y));
    w->pixels = std::move(pixels);
    // The rectangle must stay the same size as the pixels, since CaptureScreen uses offsets within
    // it to index them.
    w->info.rect.right = w->info.rect.left + width;
    w->info.rect.bottom = w->info.rect.top + height;
}

// The title is not part of the captured pixels, so the picture version stays as it is.
void FakeDesktop::SetTitle(WindowId id, const std::string& title) {
    std::lock_guard lock(m_mutex);
    if (Window* w = Find(id))
        w->info.title = title;
}

void FakeDesktop::RaiseWindow(WindowId id) {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    auto it =
        std::find_if(m_windows.begin(), m_windows.end(), [&](const Window& w) { return w.info.id == id; });
    if (it == m_windows.end())
        return;
    // An ordinary window rises only to just below the windows kept above the others.
    auto top = m_windows.begin();
    if (!it->keepAbove)
        while (top != it && top->keepAbove)
            ++top;
    // Rotating moves the window to `top` and shifts those between down by one, keeping their
    // order. With K kept above and ordinary A and B below it, raising B gives K, B, A.
    if (top <= it)
        std::rotate(top, it, it + 1);
}

// Minimising the active window leaves no window active; restoring one neither raises nor activates
// it.
void FakeDesktop::SetMinimised(WindowId id, bool minimised) {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    if (Window* w = Find(id)) {
        w->info.minimised = minimised;
        w->info.visible = !minimised;
        if (minimised && m_active == id)
            m_active = kNoWindow;
    }
}

// Leaves the minimised flag and the focus alone. A window made visible while minimised still stays
// out of captures and hits, which test both flags.
void FakeDesktop::SetVisible(WindowId id, bool visible) {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    if (Window* w = Find(id))
        w->info.visible = visible;
}

// The entry in m_activations stays, so ActivateCount still answers for a closed window.
void FakeDesktop::CloseWindow(WindowId id) {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    std::erase_if(m_windows, [&](const Window& w) { return w.info.id == id; });
    if (m_active == id)
        m_active = kNoWindow;
}

void FakeDesktop::AddDescendant(WindowId parent, const std::string& title) {
    std::lock_guard lock(m_mutex);
    if (Window* w = Find(parent))
        w->descendants.push_back({m_nextId++, title});
}

// Sets the focus only: unlike Activate it does not look the id up, restack the windows or count an
// activation.
void FakeDesktop::SetActiveWindow(WindowId id) {
    std::lock_guard lock(m_mutex);
    m_active = id;
}

void FakeDesktop::HoldButton(Button button, bool down) {
    std::lock_guard lock(m_mutex);
    m_held[button] = down;
}

void FakeDesktop::HoldButtonAt(Button button, bool down, std::uint64_t atMs) {
    std::lock_guard lock(m_mutex);
    m_scheduledHolds.push_back({button, down, atMs});
}

// Scheduled holds take effect when a button is next pressed, released or queried, not when the
// clock moves. One set for 1000050 is kept while the clock reads 1000049 and applied by the first
// such call from 1000050 on.
void FakeDesktop::ApplyScheduledHolds() {
    std::lock_guard lock(m_mutex);
    // The predicate does the work as well: a due entry is written to m_held and then erased, so it
    // is applied once.
    std::erase_if(m_scheduledHolds, [&](const ScheduledHold& h) {
        if (h.atMs > m_now)
            return false;
        m_held[h.button] = h.down;
        return true;
    });
}

// The letters name physical buttons, so with swapped buttons a primary click reads "R+", "R-". The
// user's own holds are not events and do not appear.
std::vector<std::string> FakeDesktop::ButtonLog() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> log;
    for (const Event& e : m_events) {
        if (e.kind != Event::Kind::Press && e.kind != Event::Kind::Release)
            continue;
        const char name = e.button == Button::Left ? 'L' : e.button == Button::Right ? 'R' : 'M';
        log.push_back(std::string(1, name) + (e.kind == Event::Kind::Press ? "+" : "-"));
    }
    return log;
}

int FakeDesktop::ActivateCount(WindowId id) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_activations.find(id);
    return it == m_activations.end() ? 0 : it->second;
}

void FakeDesktop::CloseDisplay() {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    m_windows.clear();
    m_active = kNoWindow;
    m_displayClosed = true;
}

void FakeDesktop::SetDisplayAway(bool away) {
    std::lock_guard lock(m_mutex);
    // A repeated call must do nothing, or a second "away" would overwrite the stored windows with
    // an empty list and a second "back" would count another return.
    if (away == m_displayAway)
        return;
    ++m_picture;
    if (away) {
        m_windowsAway = std::exchange(m_windows, {});
        m_active = kNoWindow;
    } else {
        // The stored windows return with their ids, order and pixels, but none of them becomes
        // active by itself.
        m_windows = std::exchange(m_windowsAway, {});
        ++m_displayReturns;
    }
    m_displayAway = away;
}

std::vector<WindowInfo> FakeDesktop::TopLevelWindows() {
    std::lock_guard lock(m_mutex);
    std::vector<WindowInfo> list;
    for (const Window& w : m_windows)
        list.push_back(w.info);
    return list;
}

std::optional<WindowInfo> FakeDesktop::GetWindow(WindowId id) {
    std::lock_guard lock(m_mutex);
    if (const Window* w = Find(id))
        return w->info;
    return std::nullopt;
}

std::vector<ChildWindow> FakeDesktop::Descendants(WindowId id) {
    std::lock_guard lock(m_mutex);
    if (const Window* w = Find(id))
        return w->descendants;
    return {};
}

WindowHit FakeDesktop::WindowFromPoint(Point p) {
    std::lock_guard lock(m_mutex);
    // The list runs from the top down, so the first match is the window the user would see at that
    // point.
    for (const Window& w : m_windows)
        if (w.info.visible && !w.info.minimised && w.info.rect.Contains(p))
            return {w.info.id, w.info.id};
    return {};
}

bool FakeDesktop::Activate(WindowId id) {
    std::lock_guard lock(m_mutex);
    ++m_picture;
    if (!Find(id))
        return false;
    ++m_activations[id];
    // As window managers do, asking for a minimised window to be active brings it back.
    Window* w = Find(id);
    w->info.minimised = false;
    w->info.visible = true;
    // Raising reorders the vector, after which `w` may point at another window. Its flags are
    // therefore set before this call, and only the id is used after it.
    RaiseWindow(id);
    m_active = id;
    return true;
}

bool FakeDesktop::CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) {
    std::lock_guard lock(m_mutex);
    ++m_captures;
    // An empty rectangle still counts as a capture, but fails and leaves `out` and `bitsPerPixel`
    // untouched.
    if (r.IsEmpty())
        return false;
    bitsPerPixel = 32;
    const Rect on{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, m_width),
                  std::min(r.bottom, m_height)};
    // A rectangle wholly on the screen starts as the background, in one pass over its pixels.
    const bool inside = on == r;
    out = PixelImage(r.Width(), r.Height(), inside ? m_background : 0);
    if (on.IsEmpty())
        return true;
    // Whatever lies off the screen stays 0. On a screen 1920 wide, a capture of columns 1900 to
    // 2000 gets 20 columns of background and 80 of zeros.
    if (!inside)
        for (int y = on.top; y < on.bottom; ++y)
            std::fill_n(out.Row(y - r.top) + (on.left - r.left), on.Width(), m_background);
    // Bottom window first, so that the upper ones paint over it.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        if (!it->info.visible || it->info.minimised)
            continue;
        const Rect& wr = it->info.rect;
        // Clipping to `on` rather than `r` keeps the off-screen parts of windows out of the
        // picture. The copy then shifts to each image's own origin: for a window at left 100 and a
        // capture from left 50, source column 0 lands in column 50.
        const Rect part{std::max(on.left, wr.left), std::max(on.top, wr.top), std::min(on.right, wr.right),
                        std::min(on.bottom, wr.bottom)};
        if (part.IsEmpty())
            continue;
        for (int y = part.top; y < part.bottom; ++y)
            std::copy_n(it->pixels.Row(y - wr.top) + (part.left - wr.left), part.Width(),
                        out.Row(y - r.top) + (part.left - r.left));
    }
    return true;
}

// Changes are counted even while versions are not told, so turning them on later does not start
// from zero.
std::optional<std::uint64_t> FakeDesktop::PictureVersion() {
    std::lock_guard lock(m_mutex);
    return m_tellsPictureVersions ? std::optional(m_picture) : std::nullopt;
}

int FakeDesktop::CaptureCount() const {
    std::lock_guard lock(m_mutex);
    return m_captures;
}

// Stamps the event with the clock, pointer and focus of this moment, so a caller must update that
// state before logging.
void FakeDesktop::Log(Event::Kind kind, Button button, Key key) {
    std::lock_guard lock(m_mutex);
    m_events.push_back({kind, m_now, m_pointer, button, key, m_active});
}

void FakeDesktop::MovePointer(Point p) {
    std::lock_guard lock(m_mutex);
    // Set before logging, so that the event's point is the target and not the place the pointer
    // left.
    m_pointer = p;
    Log(Event::Kind::Move);
}

// The mapping is read at each call, so a swap between a press and its release makes the release
// act on the other physical button.
FakeDesktop::Button FakeDesktop::PhysicalOf(MouseButton button) const {
    std::lock_guard lock(m_mutex);
    switch (button) {
    case MouseButton::Primary:
        return m_swapped ? Button::Right : Button::Left;
    case MouseButton::Secondary:
        return m_swapped ? Button::Left : Button::Right;
    case MouseButton::Middle:
        return Button::Middle;
    }
    return Button::Left;
}

void FakeDesktop::PressButton(MouseButton button) {
    std::lock_guard lock(m_mutex);
    ApplyScheduledHolds();
    m_pressed[PhysicalOf(button)] = true;
    Log(Event::Kind::Press, PhysicalOf(button));
}

void FakeDesktop::ReleaseButton(MouseButton button) {
    std::lock_guard lock(m_mutex);
    ApplyScheduledHolds();
    m_pressed[PhysicalOf(button)] = false;
    Log(Event::Kind::Release, PhysicalOf(button));
    // Runs last, when the button is already up and the release logged, so the answer sees a
    // finished click. It may draw, but must not call AnswerClicks, which would replace the
    // function while it runs.
    if (m_answerClicks)
        m_answerClicks();
}

void FakeDesktop::AnswerClicks(std::function<void()> answer) {
    std::lock_guard lock(m_mutex);
    m_answerClicks = std::move(answer);
}

bool FakeDesktop::IsButtonDown(MouseButton button) {
    std::lock_guard lock(m_mutex);
    ApplyScheduledHolds();
    const Button physical = PhysicalOf(button);
    // A button not used so far has no map entry; the lookup creates one that reads false.
    return m_held[physical] || m_pressed[physical];
}

void FakeDesktop::PressKey(Key key) {
    std::lock_guard lock(m_mutex);
    // The button is only a filler for key events. No key state is kept, so the log is the sole
    // trace of a key press.
    Log(Event::Kind::KeyDown, Button::Left, key);
}

void FakeDesktop::ReleaseKey(Key key) {
    std::lock_guard lock(m_mutex);
    Log(Event::Kind::KeyUp, Button::Left, key);
}

KeyGrab FakeDesktop::GrabStopKey(const KeyChord& chord) {
    std::lock_guard lock(m_mutex);
    // The old grab and its count go first, so a refused request leaves no stop key at all rather
    // than the previous one.
    m_stopKey.reset();
    m_stopKeyPresses = 0;
    if (!m_keyGrabsSupported)
        return KeyGrab::Unsupported;
    if (std::find(m_chordsTakenElsewhere.begin(), m_chordsTakenElsewhere.end(), chord) !=
        m_chordsTakenElsewhere.end())
        return KeyGrab::Taken;
    m_stopKey = chord;
    return KeyGrab::Grabbed;
}

// Presses already counted stay until they are taken or the next grab resets them.
void FakeDesktop::ReleaseStopKey() {
    std::lock_guard lock(m_mutex);
    m_stopKey.reset();
}

int FakeDesktop::TakeStopKeyPresses() {
    std::lock_guard lock(m_mutex);
    // Reading also resets the count, so a press is reported once.
    return std::exchange(m_stopKeyPresses, 0);
}

std::string FakeDesktop::StopKeyWords() const {
    std::lock_guard lock(m_mutex);
    // Empty without a grab, and also with one until ConfirmTriggerAs has supplied the words.
    return m_stopKey ? m_triggerWords : std::string();
}

void FakeDesktop::PressChord(const KeyChord& chord) {
    std::lock_guard lock(m_mutex);
    if (m_stopKey && *m_stopKey == chord)
        ++m_stopKeyPresses;
}

void FakeDesktop::SwapButtons(bool swapped) {
    std::lock_guard lock(m_mutex);
    m_swapped = swapped;
}

std::vector<FakeDesktop::Event> FakeDesktop::Events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

void FakeDesktop::ClearEvents() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

WindowId FakeDesktop::ActiveWindow() {
    std::lock_guard lock(m_mutex);
    return m_active;
}

Point FakeDesktop::PointerPosition() {
    std::lock_guard lock(m_mutex);
    return m_pointer;
}

// Affects later grabs only; a stop key already held on this chord stays grabbed.
void FakeDesktop::TakeChordElsewhere(const KeyChord& chord) {
    std::lock_guard lock(m_mutex);
    m_chordsTakenElsewhere.push_back(chord);
}

std::optional<KeyChord> FakeDesktop::GrabbedStopKey() const {
    std::lock_guard lock(m_mutex);
    return m_stopKey;
}

bool FakeDesktop::PrepareInput(std::string& problem) {
    // Refused requests count too. `problem` is written only on a refusal.
    ++m_inputRequests;
    if (m_inputRefusal.empty())
        return true;
    problem = m_inputRefusal;
    return false;
}
