// Saves the X screen (with --wayland the wlroots compositor's output, with --portal the monitor the
// desktop portal shares), or a rectangle of it, as a PNG, through the program's own capture:
//   screen-capture [--wayland|--portal] OUT.png [X Y WIDTH HEIGHT]
// For the window's screenshots (tools/window-screenshots.mjs) and the end-to-end tests, which read
// the pixels of the program's window or of the page.
//
// With --watch it finds a pixel of the colour RRGGBB on the screen and then prints, for SECONDS, the
// wall-clock time (milliseconds since the epoch) and the new colour each time that pixel changes, as
// the program would first see it: for the frame latency figures (tools/frame-latency.mjs).
//   screen-capture [--wayland|--portal] --watch RRGGBB SECONDS
#include "platform/open_desktop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Between two looks at the watched pixel; small beside any frame interval.
constexpr int kWatchPollMs = 1;

long long EpochMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int Save(Desktop& desktop, const char* out, const Rect& r) {
    PixelImage picture;
    int bitsPerPixel = 0;
    if (r.IsEmpty() || !desktop.CaptureScreen(r, picture, bitsPerPixel) || !picture.SavePng(out)) {
        std::fprintf(stderr, "screen-capture: cannot capture the rectangle into %s\n", out);
        return 1;
    }
    return 0;
}

std::optional<Point> Find(Desktop& desktop, Colour wanted) {
    const Point size = desktop.ScreenSize();
    PixelImage picture;
    int bitsPerPixel = 0;
    if (!desktop.CaptureScreen({0, 0, size.x, size.y}, picture, bitsPerPixel))
        return std::nullopt;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.GetPixel(x, y) == wanted)
                return Point{x, y};
    return std::nullopt;
}

int Watch(Desktop& desktop, Colour wanted, int seconds) {
    const long long end = EpochMs() + seconds * 1000LL;
    std::optional<Point> at;
    while (!(at = Find(desktop, wanted)))
        if (EpochMs() > end) {
            std::fprintf(stderr, "screen-capture: no pixel of %06X on the screen\n", wanted);
            return 1;
        }
    std::printf("at %d %d\n", at->x, at->y);
    std::fflush(stdout);
    std::optional<Colour> last;
    while (EpochMs() < end) {
        PixelImage pixel;
        int bitsPerPixel = 0;
        if (!desktop.CaptureScreen({at->x, at->y, at->x + 1, at->y + 1}, pixel, bitsPerPixel)) {
            std::fprintf(stderr, "screen-capture: the screen can no longer be read\n");
            return 1;
        }
        const Colour now = pixel.GetPixel(0, 0);
        if (now != last) {
            std::printf("%lld %06X\n", EpochMs(), now);
            std::fflush(stdout);
            last = now;
        }
        desktop.SleepMs(kWatchPollMs);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    DesktopKind kind = DesktopKind::X11;
    if (argc > 1 && (std::string(argv[1]) == "--wayland" || std::string(argv[1]) == "--portal")) {
        kind = std::string(argv[1]) == "--wayland" ? DesktopKind::Wayland : DesktopKind::Portal;
        --argc;
        ++argv;
    }
    const bool watch = argc == 4 && std::string(argv[1]) == "--watch";
    if (argc != 2 && argc != 6 && !watch) {
        std::fprintf(stderr, "usage: screen-capture [--wayland|--portal] OUT.png [X Y WIDTH HEIGHT]\n"
                             "       screen-capture [--wayland|--portal] --watch RRGGBB SECONDS\n");
        return 2;
    }
    const DesktopConnection connection = OpenDesktop(kind);
    const auto& desktop = connection.desktop;
    if (!desktop) {
        std::fprintf(stderr, "screen-capture: %s\n", connection.problem.c_str());
        return 1;
    }
    if (watch)
        return Watch(*desktop, static_cast<Colour>(std::strtoul(argv[2], nullptr, 16)), std::atoi(argv[3]));
    Rect r{0, 0, desktop->ScreenSize().x, desktop->ScreenSize().y};
    if (argc == 6) {
        const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
        r = {x, y, x + std::atoi(argv[4]), y + std::atoi(argv[5])};
    }
    return Save(*desktop, argv[1], r);
}
