#pragma once

#include "base/pixel_image.h"
#include "platform/desktop.h"
#include "screen/template_match.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

// The search for the game's pictures inside a window of one desktop. One copy of the window, the window
// capture, is taken per locating cycle; every region below is cut out of that frozen copy. Rectangles
// here are inclusive on all four sides and in window coordinates (relative to the outer rectangle's
// top-left).
//
// The window capture and the match tolerance are unguarded: the locating code that uses an instance
// must run on one thread at a time. Only the templates take a lock, so that a test may put its own
// pictures in while another thread searches.
class WindowSearch {
public:
    explicit WindowSearch(Desktop& desktop) : m_desktop(desktop) {}
    WindowSearch(const WindowSearch&) = delete;
    WindowSearch& operator=(const WindowSearch&) = delete;

    // Per-channel tolerance of FindTemplate and FindBitmap. 0 except during a group of searches, whose
    // caller sets it and puts it back to 0.
    int Tolerance() const { return m_tolerance; }
    void SetTolerance(int tolerance) { m_tolerance = tolerance; }

    // Replaces the window capture with a copy of the window's outer rectangle from the screen, one pixel
    // wider and taller (the rectangle is taken as inclusive). False when the window is gone.
    bool RefreshWindowCapture(WindowId window);
    // The same for a window whose outer rectangle the caller has just read, copying only the part `part`
    // (inclusive, window coordinates) now: a region outside it is copied from the screen when it is
    // first searched, at the window's place of this refresh. For the steady state of locating, where a
    // cycle reads a small neighbourhood of a window of any size.
    bool RefreshWindowCapture(WindowId window, const Rect& windowRect, const Rect& part);
    // Copies `part` of the window into the window capture now, unless it holds it already; for the
    // regions that later searches of the same cycle will read. False when the copy fails (the capture is
    // dropped).
    bool ExtendWindowCapture(const Rect& part);
    // Drops the window capture.
    void ReleaseWindowCapture();
    // A fingerprint of the window capture as it stands: its window, its place and every part copied so
    // far, pixels and all. Equal fingerprints mean the same pixels, but for a chance of one in 2^64.
    std::uint64_t CaptureFingerprint() const;
    // How many parts the window capture holds: more after a search than before it means that the search
    // read pixels the capture had not copied yet.
    std::size_t CapturePartCount() const { return m_captureParts.size(); }

    // The rectangle `r` as a new bitmap: from the screen when `window` is the desktop's root window, else
    // cut out of the window capture (the window itself is not read then). Pixels beyond the capture are
    // black.
    bool CaptureRegion(WindowId window, const Rect& r, PixelImage& out);

    // Searches the region `r` for the template; on success `point` receives the centre of the first
    // match in window coordinates and is otherwise untouched.
    bool FindBitmap(WindowId window, const PixelImage& tpl, const Rect& r, Point& point);
    // The same with a template resource of the program. False, quietly, when there is no such resource.
    bool FindTemplate(WindowId window, int resourceId, const Rect& r, Point& point);

    // The same for the template shown enlarged at one of `scales`; on success `match` receives where the
    // template's centre pixel (its size / 2) begins, in window coordinates, and the scale.
    bool FindTemplateScaled(WindowId window, int resourceId, std::span<const double> scales, const Rect& r,
                            ScaledMatch& match);

    // The same for the template shown at a scale near one of `scales`: each rough match goes to `accept`,
    // its `left` and `top` where the template's centre pixel begins, until it takes one.
    bool FindTemplateNear(WindowId window, int resourceId, std::span<const double> scales, const Rect& r,
                          const std::function<bool(const ScaledMatch&)>& accept);

    // Whether the template shows in the region `r` smaller than 1:1, at about one of `scales`.
    bool FindTemplateSmaller(WindowId window, int resourceId, std::span<const double> scales, const Rect& r);

    // Pixels of the region `r` whose red, green and blue each lie within `tolerance` of `colour`'s.
    int CountColourPixels(WindowId window, Colour colour, const Rect& r, int tolerance);

    // Template resource `resourceId` as the searches use it (a test's own picture where one was put in);
    // nullptr when there is no such resource.
    const PixelImage* Template(int resourceId);

    // Puts `tpl` in place of template resource `resourceId` for FindTemplate (for pictures that tests
    // draw themselves); nullptr goes back to the compiled-in resource.
    void OverrideTemplate(int resourceId, const PixelImage* tpl);

private:
    // A part of the window capture: its area in window coordinates (right and bottom exclusive) and its
    // pixels.
    struct CapturePart {
        Rect area;
        PixelImage pixels;
    };

    const CapturePart* CopyPart(const Rect& area);
    PixelImage CutOut(const Rect& area);
    const PixelImage* SearchRegion(WindowId window, const Rect& r, PixelImage& scratch);

    Desktop& m_desktop;
    int m_tolerance = 0;

    // The window capture: the window's place at the refresh and the parts of it copied so far.
    WindowId m_captureWindow = kNoWindow;
    Rect m_captureScreen; // on the screen, one pixel wider and taller than the window
    std::vector<CapturePart> m_captureParts;
    // The last region cut out of the window capture: a locating cycle searches one region for up to
    // five templates, and the cut is the same each time.
    PixelImage m_region;
    Rect m_regionArea;
    bool m_regionValid = false;

    // Decoded templates by resource id; an empty entry remembers a missing resource.
    std::mutex m_templateLock;
    std::map<int, std::optional<PixelImage>> m_templates;
};
