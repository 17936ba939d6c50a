#include "screen/template_match.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct TemplatePixel {
    int dx;
    int dy;
    int blue;
    int green;
    int red;
};

bool Near(std::uint32_t pixel, const TemplatePixel& t, int tolerance) {
    return std::abs(static_cast<int>(pixel & 0xFF) - t.blue) <= tolerance &&
           std::abs(static_cast<int>(pixel >> 8 & 0xFF) - t.green) <= tolerance &&
           std::abs(static_cast<int>(pixel >> 16 & 0xFF) - t.red) <= tolerance;
}

// Pixels far from the template's mean colour come first: against a flat or smooth background they
// are the ones that fail, and a position is rejected after one or two reads.
std::vector<TemplatePixel> DiscriminatingOrder(const PixelImage& tpl) {
    std::vector<TemplatePixel> pixels;
    pixels.reserve(static_cast<std::size_t>(tpl.Width()) * tpl.Height());
    long sumB = 0, sumG = 0, sumR = 0;
    for (int y = 0; y < tpl.Height(); ++y)
        for (int x = 0; x < tpl.Width(); ++x) {
            const std::uint32_t p = tpl.Row(y)[x];
            TemplatePixel t{x, y, static_cast<int>(p & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                            static_cast<int>(p >> 16 & 0xFF)};
            sumB += t.blue;
            sumG += t.green;
            sumR += t.red;
            pixels.push_back(t);
        }
    const long n = static_cast<long>(pixels.size());
    const int meanB = static_cast<int>(sumB / n), meanG = static_cast<int>(sumG / n),
              meanR = static_cast<int>(sumR / n);
    auto spread = [&](const TemplatePixel& t) {
        return std::max({std::abs(t.blue - meanB), std::abs(t.green - meanG), std::abs(t.red - meanR)});
    };
    std::stable_sort(pixels.begin(), pixels.end(),
                     [&](const TemplatePixel& a, const TemplatePixel& b) { return spread(a) > spread(b); });
    return pixels;
}

// The first x in [from, end) at which a[x] is near `ta` and b[x] is near `tb`, or `end`. This is where
// a search spends its time, so four positions are screened at once where the processor allows.
int NextNear(const std::uint32_t* a, const TemplatePixel& ta, const std::uint32_t* b, const TemplatePixel& tb,
             int from, int end, int tolerance) {
    int x = from;
#if defined(__SSE2__)
    auto colour = [](const TemplatePixel& t) {
        return _mm_set1_epi32(
            static_cast<int>(static_cast<std::uint32_t>(t.red) << 16 | t.green << 8 | t.blue));
    };
    const __m128i targetA = colour(ta), targetB = colour(tb);
    // The fourth byte of a pixel is not compared: its allowance is the whole range.
    const __m128i allowance = _mm_set1_epi32(static_cast<int>(0xFF000000u | 0x010101u * tolerance));
    const __m128i zero = _mm_setzero_si128();
    auto within = [&](const std::uint32_t* row, __m128i target) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i diff = _mm_or_si128(_mm_subs_epu8(p, target), _mm_subs_epu8(target, p));
        return _mm_cmpeq_epi32(_mm_subs_epu8(diff, allowance), zero);
    };
    for (; x + 4 <= end; x += 4) {
        const int mask =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(within(a, targetA), within(b, targetB))));
        if (mask != 0)
            return x + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; x < end; ++x)
        if (Near(a[x], ta, tolerance) && Near(b[x], tb, tolerance))
            return x;
    return end;
}

// The smaller picture's screen pixels are compared this far in from where its edges may lie.
constexpr int kSmallerInset = 2;

Colour ColourOf(const TemplatePixel& t) {
    return static_cast<Colour>(t.red) << 16 | static_cast<Colour>(t.green) << 8 | static_cast<Colour>(t.blue);
}

// Visits the pixels of `region` that begin a run of `key`'s colour (neither the pixel left of one nor
// the one above it is of that colour), rows first, until `visit(x, y)` returns true: true then.
template <class Visit>
bool ForEachRunStart(const PixelImage& region, const TemplatePixel& key, int tolerance, Visit visit) {
    const int wr = region.Width(), hr = region.Height();
    for (int y = 0; y < hr; ++y) {
        const std::uint32_t* row = region.Row(y);
        for (int x = NextNear(row, key, row, key, 0, wr, tolerance); x < wr;
             x = NextNear(row, key, row, key, x + 1, wr, tolerance)) {
            const bool begins = (x == 0 || !Near(row[x - 1], key, tolerance)) &&
                                (y == 0 || !Near(region.Row(y - 1)[x], key, tolerance));
            if (begins && visit(x, y))
                return true;
        }
    }
    return false;
}

// Rounding room for the comparison of a run's length on the screen with the template's times a scale.
constexpr double kRunSlack = 1e-9;

} // namespace

bool MatchTemplate(const PixelImage& region, const PixelImage& tpl, int tolerance, Point& centre) {
    const int wr = region.Width(), hr = region.Height();
    const int wt = tpl.Width(), ht = tpl.Height();
    if (tpl.IsEmpty() || region.IsEmpty() || wt > wr || ht > hr)
        return false;

    const std::vector<TemplatePixel> order = DiscriminatingOrder(tpl);
    // Whether a position matches does not depend on the order in which its pixels are compared, so the
    // pixel that rejected the previous position is tried first: neighbouring positions tend to fail on
    // the same pixel, which keeps the worst case (a background that matches all but one pixel) linear.
    // Positions are first screened on the two most telling pixels, a row at a time.
    std::size_t lastFailure = 0;
    const TemplatePixel& key = order.front();
    const TemplatePixel& second = order.size() > 1 ? order[1] : order.front();
    const int columns = wr - wt + 1;
    for (int y0 = 0; y0 <= hr - ht; ++y0) {
        const std::uint32_t* keyRow = region.Row(y0 + key.dy) + key.dx;
        const std::uint32_t* secondRow = region.Row(y0 + second.dy) + second.dx;
        for (int x0 = NextNear(keyRow, key, secondRow, second, 0, columns, tolerance); x0 < columns;
             x0 = NextNear(keyRow, key, secondRow, second, x0 + 1, columns, tolerance)) {
            auto at = [&](const TemplatePixel& t) { return region.Row(y0 + t.dy)[x0 + t.dx]; };
            if (!Near(at(order[lastFailure]), order[lastFailure], tolerance))
                continue;
            bool all = true;
            for (std::size_t k = 0; k < order.size(); ++k) {
                if (k == lastFailure)
                    continue;
                if (!Near(at(order[k]), order[k], tolerance)) {
                    lastFailure = k;
                    all = false;
                    break;
                }
            }
            if (all) {
                centre = {x0 + wt / 2, y0 + ht / 2};
                return true;
            }
        }
    }
    return false;
}

int CountColourPixels(const PixelImage& image, Colour colour, int tolerance) {
    const TemplatePixel target{0, 0, BlueOf(colour), GreenOf(colour), RedOf(colour)};
    int count = 0;
    for (const std::uint32_t p : image.Pixels())
        count += Near(p, target, tolerance) ? 1 : 0;
    return count;
}

bool MatchTemplateScaled(const PixelImage& region, const PixelImage& tpl, std::span<const double> scales,
                         int tolerance, ScaledMatch& match) {
    if (tpl.IsEmpty() || region.IsEmpty() ||
        std::any_of(scales.begin(), scales.end(), [](double s) { return s < 1; }))
        return false;
    const int wr = region.Width(), hr = region.Height();
    const std::vector<TemplatePixel> order = DiscriminatingOrder(tpl);
    const TemplatePixel& key = order.front();
    // The screen pixel under a template pixel's centre fixes the template's place to within a pixel; the
    // first of a few fractions of it that matches is taken (the caller may refine it on a larger picture).
    // With the key pixel read at screen pixel (x, y), template pixel t at fraction f of a pixel is read at
    // x + floor(f + (t.dx - key.dx) * scale), and likewise down: offsets worked out once per scale.
    constexpr int kFractions = 4;
    struct Offsets {
        int low;                        // at fraction 0
        std::array<int, kFractions> at; // at each fraction
    };
    const auto offsets = [](double distance) {
        Offsets o{static_cast<int>(std::floor(distance)), {}};
        for (int f = 0; f < kFractions; ++f)
            o.at[static_cast<std::size_t>(f)] =
                static_cast<int>(std::floor(distance + static_cast<double>(f) / kFractions));
        return o;
    };
    struct Placed {
        const TemplatePixel* pixel;
        Offsets x;
        Offsets y;
    };
    std::vector<std::vector<Placed>> placed;
    for (const double scale : scales) {
        std::vector<Placed> one;
        one.reserve(order.size());
        for (const TemplatePixel& t : order)
            one.push_back({&t, offsets((t.dx - key.dx) * scale), offsets((t.dy - key.dy) * scale)});
        placed.push_back(std::move(one));
    }
    // As in MatchTemplate, the pixel that turned down the last place at a scale is tried first there.
    std::vector<std::size_t> lastFailure(scales.size(), 0);
    for (int y = 0; y < hr; ++y) {
        const std::uint32_t* row = region.Row(y);
        for (int x = NextNear(row, key, row, key, 0, wr, tolerance); x < wr;
             x = NextNear(row, key, row, key, x + 1, wr, tolerance))
            for (std::size_t k = 0; k < scales.size(); ++k) {
                const std::vector<Placed>& pixels = placed[k];
                // Whether some fraction could match: every template pixel must match one of the (at most)
                // four screen pixels the fractions read. Almost every place is turned down here.
                const auto could = [&](const Placed& p) {
                    const int x0 = x + p.x.low, y0 = y + p.y.low;
                    for (int sy = std::max(y0, 0); sy <= std::min(y0 + 1, hr - 1); ++sy)
                        for (int sx = std::max(x0, 0); sx <= std::min(x0 + 1, wr - 1); ++sx)
                            if (Near(region.Row(sy)[sx], *p.pixel, tolerance))
                                return true;
                    return false;
                };
                if (!could(pixels[lastFailure[k]]))
                    continue;
                bool possible = true;
                for (std::size_t i = 0; i < pixels.size() && possible; ++i)
                    if (i != lastFailure[k] && !could(pixels[i])) {
                        lastFailure[k] = i;
                        possible = false;
                    }
                if (!possible)
                    continue;
                for (std::size_t fy = 0; fy < kFractions; ++fy)
                    for (std::size_t fx = 0; fx < kFractions; ++fx) {
                        const bool all = std::all_of(pixels.begin(), pixels.end(), [&](const Placed& p) {
                            const int sx = x + p.x.at[fx], sy = y + p.y.at[fy];
                            return sx >= 0 && sy >= 0 && sx < wr && sy < hr &&
                                   Near(region.Row(sy)[sx], *p.pixel, tolerance);
                        });
                        if (all) {
                            const double scale = scales[k];
                            match = {x + static_cast<double>(fx) / kFractions - (key.dx + 0.5) * scale,
                                     y + static_cast<double>(fy) / kFractions - (key.dy + 0.5) * scale,
                                     scale};
                            return true;
                        }
                    }
            }
    }
    return false;
}

bool MatchTemplateNear(const PixelImage& region, const PixelImage& tpl, std::span<const double> scales,
                       int tolerance, const std::function<bool(const ScaledMatch&)>& accept) {
    if (tpl.IsEmpty() || region.IsEmpty() ||
        std::any_of(scales.begin(), scales.end(), [](double s) { return s <= 1; }))
        return false;
    const int wr = region.Width(), hr = region.Height();
    const std::vector<TemplatePixel> order = DiscriminatingOrder(tpl);
    // The key is the most telling pixel whose left and upper neighbours differ from it: the first screen
    // pixel that shows it is then the top-left one of a run of its colour, which puts the template's
    // place to within a pixel at any scale.
    // Beyond the template the picture may go on in the same colour: only neighbours inside it tell.
    const auto differs = [&](const TemplatePixel& t, int x, int y) {
        return x >= 0 && y >= 0 && !Near(tpl.Row(y)[x], t, 0);
    };
    const auto keyAt = std::find_if(order.begin(), order.end(), [&](const TemplatePixel& t) {
        return differs(t, t.dx - 1, t.dy) && differs(t, t.dx, t.dy - 1);
    });
    if (keyAt == order.end())
        return false;
    const TemplatePixel key = *keyAt;
    // How far the key's colour runs on across and down in the template: on the screen the run is that
    // times the scale, give or take a pixel, which leaves only a few scales to try at each place. A run
    // that reaches the template's edge may go on beyond it on the screen.
    struct Run {
        int length;
        bool open;
    };
    const auto run = [&](int dx, int dy) {
        int n = 1;
        while (key.dx + n * dx < tpl.Width() && key.dy + n * dy < tpl.Height() &&
               Near(tpl.Row(key.dy + n * dy)[key.dx + n * dx], key, tolerance))
            ++n;
        return Run{n, key.dx + n * dx >= tpl.Width() || key.dy + n * dy >= tpl.Height()};
    };
    const Run runAcross = run(1, 0), runDown = run(0, 1);
    // Where each template pixel's centre falls from the key's first screen pixel, at each scale.
    std::vector<std::vector<Point>> centres;
    for (const double scale : scales) {
        std::vector<Point> at;
        for (const TemplatePixel& t : order)
            at.push_back({static_cast<int>(std::floor((t.dx - key.dx + 0.5) * scale)),
                          static_cast<int>(std::floor((t.dy - key.dy + 0.5) * scale))});
        centres.push_back(std::move(at));
    }
    std::vector<std::size_t> lastFailure(scales.size(), 0);
    return ForEachRunStart(region, key, tolerance, [&](int x, int y) {
        // The run on the screen, no longer than the template's can be at the highest scale.
        const auto shownRun = [&](int dx, int dy, int most) {
            int n = 1;
            while (n <= most && x + n * dx < wr && y + n * dy < hr &&
                   Near(region.Row(y + n * dy)[x + n * dx], key, tolerance))
                ++n;
            return n;
        };
        const double highest = *std::max_element(scales.begin(), scales.end()) + 1;
        const int across = shownRun(1, 0, static_cast<int>(runAcross.length * highest) + 1);
        const int down = shownRun(0, 1, static_cast<int>(runDown.length * highest) + 1);
        const auto fits = [](int shown, Run run, double scale) {
            const double expected = run.length * scale;
            return shown >= expected - 1 - kRunSlack && (run.open || shown <= expected + 1 + kRunSlack);
        };
        std::size_t first = scales.size(), last = 0;
        for (std::size_t k = 0; k < scales.size(); ++k) {
            const double scale = scales[k];
            if (!fits(across, runAcross, scale) || !fits(down, runDown, scale))
                continue;
            const std::vector<Point>& at = centres[k];
            // Template pixel i's centre lies within a pixel of where the scale puts it, either way.
            const auto shown = [&](std::size_t i) {
                const int cx = x + at[i].x, cy = y + at[i].y;
                for (int sy = std::max(cy - 1, 0); sy <= std::min(cy + 1, hr - 1); ++sy) {
                    const std::uint32_t* row = region.Row(sy);
                    for (int sx = std::max(cx - 1, 0); sx <= std::min(cx + 1, wr - 1); ++sx)
                        if (Near(row[sx], order[i], tolerance))
                            return true;
                }
                return false;
            };
            if (!shown(lastFailure[k]))
                continue;
            bool all = true;
            for (std::size_t i = 0; i < order.size() && all; ++i)
                if (i != lastFailure[k] && !shown(i)) {
                    lastFailure[k] = i;
                    all = false;
                }
            if (all) {
                first = std::min(first, k);
                last = k;
            }
        }
        if (first == scales.size())
            return false;
        const double scale = scales[(first + last) / 2];
        return accept({x - key.dx * scale, y - key.dy * scale, scale, scales[first], scales[last]});
    });
}

bool MatchTemplateSmaller(const PixelImage& region, const PixelImage& tpl, std::span<const double> scales,
                          int tolerance) {
    if (tpl.IsEmpty() || region.IsEmpty() ||
        std::any_of(scales.begin(), scales.end(), [](double s) { return s >= 1 || s <= 0; }))
        return false;
    const int wt = tpl.Width(), ht = tpl.Height(), wr = region.Width(), hr = region.Height();
    const auto colour = [&](int x, int y) {
        const std::uint32_t p = tpl.Row(y)[x];
        return TemplatePixel{x, y, static_cast<int>(p & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                             static_cast<int>(p >> 16 & 0xFF)};
    };
    // The key: a pixel that begins a block of two by two of its colour, whose left and upper neighbours
    // are not of it, of the colour the picture has least of (its first screen pixel is then the key's,
    // where a larger area of the colour may run into another once a line between them is left out).
    const std::vector<TemplatePixel> order = DiscriminatingOrder(tpl);
    const auto same = [&](const TemplatePixel& t, int x, int y) {
        return x >= 0 && y >= 0 && x < wt && y < ht && Near(tpl.Row(y)[x], t, 0);
    };
    const auto pixelsOf = [&](const TemplatePixel& t) { return CountColourPixels(tpl, ColourOf(t), 0); };
    const TemplatePixel* keyAt = nullptr;
    for (const TemplatePixel& t : order)
        if (t.dx > 0 && t.dy > 0 && same(t, t.dx + 1, t.dy) && same(t, t.dx, t.dy + 1) &&
            same(t, t.dx + 1, t.dy + 1) && !same(t, t.dx - 1, t.dy) && !same(t, t.dx, t.dy - 1) &&
            (!keyAt || pixelsOf(t) < pixelsOf(*keyAt)))
            keyAt = &t;
    if (!keyAt)
        return false;
    const TemplatePixel key = *keyAt;
    return ForEachRunStart(region, key, tolerance, [&](int x, int y) {
        // The first screen pixel of the key's colour shows the key, or the pixel after it in the block
        // where the key itself is left out: each is tried.
        for (const double scale : scales)
            for (int shiftDown = 0; shiftDown <= 1; ++shiftDown)
                for (int shiftAcross = 0; shiftAcross <= 1; ++shiftAcross) {
                    const int kx = key.dx + shiftAcross, ky = key.dy + shiftDown;
                    // The screen pixels inside where the picture lies, in from its edges: each shows the
                    // picture's pixel under its centre, which the key's place fixes to within one.
                    const int left = static_cast<int>(std::ceil(x - kx * scale)) + kSmallerInset;
                    const int top = static_cast<int>(std::ceil(y - ky * scale)) + kSmallerInset;
                    const int right = static_cast<int>(std::floor(x + (wt - kx) * scale)) - 1 - kSmallerInset;
                    const int bottom =
                        static_cast<int>(std::floor(y + (ht - ky) * scale)) - 1 - kSmallerInset;
                    if (left < 0 || top < 0 || right >= wr || bottom >= hr || right < left || bottom < top)
                        continue;
                    bool all = true;
                    for (int v = top; v <= bottom && all; ++v)
                        for (int u = left; u <= right && all; ++u) {
                            const int tx = kx + static_cast<int>(std::floor((u + 0.5 - x) / scale));
                            const int ty = ky + static_cast<int>(std::floor((v + 0.5 - y) / scale));
                            bool near = false;
                            for (int dy = -1; dy <= 1 && !near; ++dy)
                                for (int dx = -1; dx <= 1 && !near; ++dx) {
                                    const int px = tx + dx, py = ty + dy;
                                    near = px >= 0 && py >= 0 && px < wt && py < ht &&
                                           Near(region.Row(v)[u], colour(px, py), tolerance);
                                }
                            all = near;
                        }
                    if (all)
                        return true;
                }
        return false;
    });
}

PixelImage ResampleToOneToOne(const PixelImage& image, double left, double top, double scale,
                              double scaleDown, int width, int height) {
    PixelImage out(width, height);
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] = ScaledPixel(left, x, scale);
    for (int y = 0; y < height; ++y) {
        const int from = ScaledPixel(top, y, scaleDown);
        if (from < 0 || from >= image.Height())
            continue;
        const std::uint32_t* in = image.Row(from);
        std::uint32_t* to = out.Row(y);
        for (int x = 0; x < width; ++x) {
            const int c = columns[static_cast<std::size_t>(x)];
            if (c >= 0 && c < image.Width())
                to[x] = in[c];
        }
    }
    return out;
}
