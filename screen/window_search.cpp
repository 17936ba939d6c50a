#include "screen/window_search.h"

#include "screen/template_match.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

int MatchTolerance = 0;

namespace {

// The window capture: the window's place at the refresh and the parts of it copied so far.
struct CapturePart {
    Rect area; // window coordinates, right and bottom exclusive
    CExtBitmap pixels;
};
WindowId s_captureWindow = kNoWindow;
Rect s_captureScreen; // the capture's rectangle on the screen, one pixel wider and taller than the window
std::vector<CapturePart> s_captureParts;
// The last region cut out of the window capture: a locating cycle searches one region for up to five
// templates, and the cut is the same each time.
CExtBitmap s_region;
Rect s_regionArea;
bool s_regionValid = false;

// Decoded templates by resource id; an empty entry remembers a missing resource.
std::mutex s_templateLock;
std::map<int, std::optional<CExtBitmap>> s_templates;

const CExtBitmap* Template(int id) {
    std::lock_guard lock(s_templateLock);
    auto it = s_templates.find(id);
    if (it == s_templates.end()) {
        CExtBitmap loaded;
        std::optional<CExtBitmap> entry;
        if (loaded.LoadFromResource(id))
            entry = std::move(loaded);
        it = s_templates.emplace(id, std::move(entry)).first;
    }
    return it->second ? &*it->second : nullptr;
}

Rect Exclusive(const Rect& r) {
    return {r.left, r.top, r.right + 1, r.bottom + 1};
}

Rect Clip(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Copies `area` (window coordinates, exclusive, inside the capture) from the screen into the capture.
const CapturePart* CopyPart(const Rect& area) {
    CapturePart part{area, {}};
    int bitsPerPixel = 0;
    const Rect onScreen{s_captureScreen.left + area.left, s_captureScreen.top + area.top,
                        s_captureScreen.left + area.right, s_captureScreen.top + area.bottom};
    if (!CurrentDesktop().CaptureScreen(onScreen, part.pixels, bitsPerPixel))
        return nullptr;
    s_captureParts.push_back(std::move(part));
    return &s_captureParts.back();
}

// A copy of `area` of the window capture, row by row; black beyond the capture.
CExtBitmap CutOut(const Rect& area) {
    CExtBitmap out(area.Width(), area.Height());
    const Rect inside = Clip(area, {0, 0, s_captureScreen.Width(), s_captureScreen.Height()});
    if (s_captureWindow == kNoWindow || inside.IsEmpty())
        return out;
    const auto held = std::find_if(s_captureParts.begin(), s_captureParts.end(),
                                   [&](const CapturePart& p) { return Inside(inside, p.area); });
    const CapturePart* part = held != s_captureParts.end() ? &*held : CopyPart(inside);
    if (!part)
        return out;
    for (int y = inside.top; y < inside.bottom; ++y) {
        const std::uint32_t* from = part->pixels.Row(y - part->area.top) - part->area.left;
        std::copy(from + inside.left, from + inside.right, out.Row(y - area.top) + (inside.left - area.left));
    }
    return out;
}

// The region `r` (inclusive) for a search: cut from the window capture once, or taken from the screen.
const CExtBitmap* SearchRegion(WindowId window, const Rect& r, CExtBitmap& scratch) {
    const Rect area = Exclusive(r);
    if (window != CurrentDesktop().RootWindow() && s_regionValid && area == s_regionArea)
        return &s_region;
    if (!CaptureRegion(window, r, scratch))
        return nullptr;
    if (window == CurrentDesktop().RootWindow())
        return &scratch;
    s_region = std::move(scratch);
    s_regionArea = area;
    s_regionValid = true;
    return &s_region;
}

} // namespace

bool RefreshWindowCapture(WindowId window) {
    Rect r;
    if (!GetWindowRect(window, r)) {
        ReleaseWindowCapture();
        return false;
    }
    return RefreshWindowCapture(window, r, {0, 0, r.Width(), r.Height()});
}

bool RefreshWindowCapture(WindowId window, const Rect& windowRect, const Rect& part) {
    ReleaseWindowCapture();
    s_captureWindow = window;
    s_captureScreen = Exclusive(windowRect);
    return ExtendWindowCapture(part);
}

bool ExtendWindowCapture(const Rect& part) {
    if (s_captureWindow == kNoWindow)
        return false;
    const Rect wanted = Clip(Exclusive(part), {0, 0, s_captureScreen.Width(), s_captureScreen.Height()});
    if (wanted.IsEmpty() || std::any_of(s_captureParts.begin(), s_captureParts.end(),
                                        [&](const CapturePart& p) { return Inside(wanted, p.area); }))
        return true;
    if (CopyPart(wanted))
        return true;
    ReleaseWindowCapture();
    return false;
}

void ReleaseWindowCapture() {
    s_regionValid = false;
    s_captureWindow = kNoWindow;
    s_captureScreen = {};
    s_captureParts.clear();
}

bool CaptureRegion(WindowId window, const Rect& r, CExtBitmap& out) {
    const Rect area = Exclusive(r);
    if (area.IsEmpty())
        return false;
    Desktop& desktop = CurrentDesktop();
    if (window == desktop.RootWindow()) {
        int bitsPerPixel = 0;
        return desktop.CaptureScreen(area, out, bitsPerPixel);
    }
    out = CutOut(area);
    return true;
}

bool FindBitmap(WindowId window, const CExtBitmap& tpl, const Rect& r, Point& point) {
    CExtBitmap scratch;
    const CExtBitmap* region = SearchRegion(window, r, scratch);
    if (!region)
        return false;
    Point centre;
    if (!MatchTemplate(*region, tpl, MatchTolerance, centre))
        return false;
    point = {centre.x + r.left, centre.y + r.top};
    return true;
}

bool FindTemplate(WindowId window, int resourceId, const Rect& r, Point& point) {
    const CExtBitmap* tpl = Template(resourceId);
    return tpl && FindBitmap(window, *tpl, r, point);
}

int CountColourPixels(WindowId window, COLORREF colour, const Rect& r, int tolerance) {
    CExtBitmap scratch;
    const CExtBitmap* region = SearchRegion(window, r, scratch);
    return region ? CountColourPixels(*region, colour, tolerance) : 0;
}

void OverrideTemplate(int resourceId, const CExtBitmap* tpl) {
    std::lock_guard lock(s_templateLock);
    if (tpl)
        s_templates[resourceId] = *tpl;
    else
        s_templates.erase(resourceId);
}
