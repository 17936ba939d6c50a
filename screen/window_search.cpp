#include "screen/window_search.h"

#include "screen/template_match.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

int MatchTolerance = 0;

namespace {

CExtBitmap s_windowCapture;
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

// A copy of `area` of the window capture, row by row; black beyond the capture.
CExtBitmap CutOut(const Rect& area) {
    CExtBitmap out(area.Width(), area.Height());
    const int left = std::max(area.left, 0), right = std::min(area.right, s_windowCapture.Width());
    const int top = std::max(area.top, 0), bottom = std::min(area.bottom, s_windowCapture.Height());
    for (int y = top; y < bottom && left < right; ++y)
        std::copy(s_windowCapture.Row(y) + left, s_windowCapture.Row(y) + right,
                  out.Row(y - area.top) + (left - area.left));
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
    s_regionValid = false;
    s_windowCapture.Release();
    if (!GetWindowRect(window, r))
        return false;
    return CaptureRegion(CurrentDesktop().RootWindow(), r, s_windowCapture);
}

void ReleaseWindowCapture() {
    s_windowCapture.Release();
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
