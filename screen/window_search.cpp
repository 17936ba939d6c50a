/*
 * Searches a window for template pictures and colours in pixels copied from the screen. A refresh
 * fixes the window and its place, parts of it are copied at once or when a search first needs
 * them, and SearchRegion cuts the wanted region out and keeps the last cut for repeated searches.
 * Matches come back relative to that cut and are shifted into window coordinates. Searches of the
 * root window bypass the capture and read the screen each time. For other windows a refresh must
 * come first, since without a capture the region is plain black.
 */
#include "screen/window_search.h"

#include "screen/template_match.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// splitmix64's increment and multipliers.
constexpr std::uint64_t kFingerprintStep = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kFingerprintMixFirst = 0xBF58476D1CE4E5B9ull;
constexpr std::uint64_t kFingerprintMixSecond = 0x94D049BB133111EBull;

// Turns an inclusive rectangle into one with exclusive right and bottom: columns 10 to 19 become
// 10 to 20, a width of 10.
Rect Exclusive(const Rect& r) {
    return {r.left, r.top, r.right + 1, r.bottom + 1};
}

// Rectangles that do not overlap give a result with its edges crossed or touching, so callers test
// IsEmpty before using it.
Rect Clip(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

// The lock is held during loading too, so two threads cannot decode the same resource twice.
// Inserting into a std::map does not move its other elements, so pointers handed out earlier
// survive the loading of further templates.
const PixelImage* WindowSearch::Template(int id) {
    std::lock_guard lock(m_templateLock);
    auto it = m_templates.find(id);
    if (it == m_templates.end()) {
        PixelImage loaded;
        std::optional<PixelImage> entry;
        // On failure the entry stays empty but is still stored, so a missing resource is not
        // looked up again at each search.
        if (loaded.LoadFromResource(id))
            entry = std::move(loaded);
        it = m_templates.emplace(id, std::move(entry)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Copies `area` (window coordinates, exclusive, inside the capture) from the screen into the capture.
const WindowSearch::CapturePart* WindowSearch::CopyPart(const Rect& area) {
    CapturePart part{area, {}};
    int bitsPerPixel = 0;
    const Rect onScreen{m_captureScreen.left + area.left, m_captureScreen.top + area.top,
                        m_captureScreen.left + area.right, m_captureScreen.top + area.bottom};
    if (!m_desktop.CaptureScreen(onScreen, part.pixels, bitsPerPixel))
        return nullptr;
    m_captureParts.push_back(std::move(part));
    // Points into the vector, so it holds only until the next part is added or the capture is
    // released.
    return &m_captureParts.back();
}

// A copy of `area` of the window capture, row by row; black beyond the capture.
PixelImage WindowSearch::CutOut(const Rect& area) {
    PixelImage out(area.Width(), area.Height());
    const Rect inside = Clip(area, {0, 0, m_captureScreen.Width(), m_captureScreen.Height()});
    if (m_captureWindow == kNoWindow || inside.IsEmpty())
        return out;
    // One part must hold the whole region, as parts are never stitched together. A region
    // straddling two of them is copied from the screen as a new part.
    const auto held = std::find_if(m_captureParts.begin(), m_captureParts.end(),
                                   [&](const CapturePart& p) { return Inside(inside, p.area); });
    const CapturePart* part = held != m_captureParts.end() ? &*held : CopyPart(inside);
    if (!part)
        return out;
    for (int y = inside.top; y < inside.bottom; ++y) {
        // Shifted back by the part's left edge so that window columns index it directly: with the
        // part starting at column 100, window column 120 reads the part's pixel 20.
        const std::uint32_t* from = part->pixels.Row(y - part->area.top) - part->area.left;
        // The target is offset where the region begins before the capture: with area.left at -5
        // and inside.left at 0, copying starts at column 5 and the first five stay black.
        std::copy(from + inside.left, from + inside.right, out.Row(y - area.top) + (inside.left - area.left));
    }
    return out;
}

// The region `r` (inclusive) for a search: cut from the window capture once, or taken from the screen.
const PixelImage* WindowSearch::SearchRegion(WindowId window, const Rect& r, PixelImage& scratch) {
    const Rect area = Exclusive(r);
    // Apart from the root test, `window` is not compared with the captured one: the search reads
    // whichever window was refreshed last. The area alone identifies the cut, because releasing
    // the capture invalidates it.
    if (window != m_desktop.RootWindow() && m_regionValid && area == m_regionArea)
        return &m_region;
    if (!CaptureRegion(window, r, scratch))
        return nullptr;
    if (window == m_desktop.RootWindow())
        return &scratch;
    // The cut now lives in the member, so the returned pointer is good until a search of another
    // area replaces it.
    m_region = std::move(scratch);
    m_regionArea = area;
    m_regionValid = true;
    return &m_region;
}

bool WindowSearch::RefreshWindowCapture(WindowId window) {
    Rect r;
    if (!m_desktop.GetWindowRect(window, r)) {
        ReleaseWindowCapture();
        return false;
    }
    // The width serves as an inclusive right edge: a window 800 wide gives columns 0 to 800, which
    // are the 801 columns of the capture.
    return RefreshWindowCapture(window, r, {0, 0, r.Width(), r.Height()});
}

bool WindowSearch::RefreshWindowCapture(WindowId window, const Rect& windowRect, const Rect& part) {
    // Must come first, as it resets the two fields set next.
    ReleaseWindowCapture();
    m_captureWindow = window;
    m_captureScreen = Exclusive(windowRect);
    return ExtendWindowCapture(part);
}

bool WindowSearch::ExtendWindowCapture(const Rect& part) {
    if (m_captureWindow == kNoWindow)
        return false;
    const Rect wanted = Clip(Exclusive(part), {0, 0, m_captureScreen.Width(), m_captureScreen.Height()});
    // A part wholly outside the window counts as success, since there is nothing to copy.
    if (wanted.IsEmpty() || std::any_of(m_captureParts.begin(), m_captureParts.end(),
                                        [&](const CapturePart& p) { return Inside(wanted, p.area); }))
        return true;
    if (CopyPart(wanted))
        return true;
    ReleaseWindowCapture();
    return false;
}

void WindowSearch::ReleaseWindowCapture() {
    m_regionValid = false;
    m_captureWindow = kNoWindow;
    m_captureScreen = {};
    m_captureParts.clear();
}

std::uint64_t WindowSearch::CaptureFingerprint() const {
    // Each value folded in with splitmix64's mixer, so that neither order nor place is lost.
    std::uint64_t h = 0;
    const auto mix = [&h](std::uint64_t v) {
        std::uint64_t z = h + v + kFingerprintStep;
        z = (z ^ (z >> 30)) * kFingerprintMixFirst;
        z = (z ^ (z >> 27)) * kFingerprintMixSecond;
        h = z ^ (z >> 31);
    };
    const auto mixRect = [&](const Rect& r) {
        // Goes through 32 bits so that a negative coordinate is not sign-extended: -1 is mixed in
        // as 4294967295.
        for (const int v : {r.left, r.top, r.right, r.bottom})
            mix(static_cast<std::uint32_t>(v));
    };
    mix(m_captureWindow);
    mixRect(m_captureScreen);
    for (const CapturePart& part : m_captureParts) {
        mixRect(part.area);
        const std::vector<std::uint32_t>& pixels = part.pixels.Pixels();
        // std::hash need only agree with itself within one run of the program, so fingerprints
        // must not be kept across runs.
        mix(std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(pixels.data()),
                                                           pixels.size() * sizeof(std::uint32_t))));
    }
    return h;
}

bool WindowSearch::CaptureRegion(WindowId window, const Rect& r, PixelImage& out) {
    const Rect area = Exclusive(r);
    if (area.IsEmpty())
        return false;
    if (window == m_desktop.RootWindow()) {
        int bitsPerPixel = 0;
        return m_desktop.CaptureScreen(area, out, bitsPerPixel);
    }
    // Succeeds even where nothing could be copied; such pixels are black.
    out = CutOut(area);
    return true;
}

bool WindowSearch::FindBitmap(WindowId window, const PixelImage& tpl, const Rect& r, Point& point) {
    PixelImage scratch;
    const PixelImage* region = SearchRegion(window, r, scratch);
    if (!region)
        return false;
    Point centre;
    if (!MatchTemplate(*region, tpl, m_tolerance, centre))
        return false;
    // A centre at (12, 7) in a region starting at (200, 100) becomes (212, 107).
    point = {centre.x + r.left, centre.y + r.top};
    return true;
}

bool WindowSearch::FindTemplate(WindowId window, int resourceId, const Rect& r, Point& point) {
    const PixelImage* tpl = Template(resourceId);
    return tpl && FindBitmap(window, *tpl, r, point);
}

bool WindowSearch::FindTemplateScaled(WindowId window, int resourceId, std::span<const double> scales,
                                      const Rect& r, ScaledMatch& match) {
    const PixelImage* tpl = Template(resourceId);
    PixelImage scratch;
    const PixelImage* region = tpl ? SearchRegion(window, r, scratch) : nullptr;
    ScaledMatch found;
    if (!region || !MatchTemplateScaled(*region, *tpl, scales, m_tolerance, found))
        return false;
    // The halving is done in whole pixels before scaling: for a template 21 wide at scale 1.5, a
    // match at 8 in a region starting at 100 gives 100 + 8 + 10 * 1.5 = 123.
    match = {r.left + found.left + tpl->Width() / 2 * found.scale,
             r.top + found.top + tpl->Height() / 2 * found.scale, found.scale};
    return true;
}

bool WindowSearch::FindTemplateNear(WindowId window, int resourceId, std::span<const double> scales,
                                    const Rect& r, const std::function<bool(const ScaledMatch&)>& accept) {
    const PixelImage* tpl = Template(resourceId);
    PixelImage scratch;
    const PixelImage* cut = tpl ? SearchRegion(window, r, scratch) : nullptr;
    if (!cut)
        return false;
    // `accept` may read the window capture again, which may replace the cut.
    const PixelImage region = *cut;
    // Read once, so a tolerance set from within `accept` does not alter the search under way.
    const int tolerance = m_tolerance;
    return MatchTemplateNear(region, *tpl, scales, tolerance, [&](const ScaledMatch& found) {
        return accept({r.left + found.left + tpl->Width() / 2 * found.scale,
                       r.top + found.top + tpl->Height() / 2 * found.scale, found.scale, found.lowest,
                       found.highest});
    });
}

bool WindowSearch::FindTemplateSmaller(WindowId window, int resourceId, std::span<const double> scales,
                                       const Rect& r) {
    const PixelImage* tpl = Template(resourceId);
    PixelImage scratch;
    const PixelImage* region = tpl ? SearchRegion(window, r, scratch) : nullptr;
    // A missing template or a failed cut also gives false, just like a picture that is not there.
    return region && MatchTemplateSmaller(*region, *tpl, scales, m_tolerance);
}

int WindowSearch::CountColourPixels(WindowId window, Colour colour, const Rect& r, int tolerance) {
    PixelImage scratch;
    const PixelImage* region = SearchRegion(window, r, scratch);
    // The leading :: selects the free function; without it the name would resolve to this member.
    return region ? ::CountColourPixels(*region, colour, tolerance) : 0;
}

// Stores a copy, so the caller's picture need not outlive the call. Erasing the entry makes the
// next Template call load the resource again.
void WindowSearch::OverrideTemplate(int resourceId, const PixelImage* tpl) {
    std::lock_guard lock(m_templateLock);
    if (tpl)
        m_templates[resourceId] = *tpl;
    else
        m_templates.erase(resourceId);
}
