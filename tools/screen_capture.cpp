// Saves the X screen (with --wayland the wlroots compositor's output, with --portal the monitor the
// desktop portal shares), or a rectangle of it, as a PNG, through the program's own capture:
//   screen-capture [--wayland|--portal] OUT.png [X Y WIDTH HEIGHT]
// For the window's screenshots (tools/window-screenshots.mjs) and the end-to-end tests, which read
// the pixels of the program's window or of the page.
#include "platform/open_desktop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    DesktopKind kind = DesktopKind::X11;
    if (argc > 1 && (std::string(argv[1]) == "--wayland" || std::string(argv[1]) == "--portal")) {
        kind = std::string(argv[1]) == "--wayland" ? DesktopKind::Wayland : DesktopKind::Portal;
        --argc;
        ++argv;
    }
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: screen-capture [--wayland|--portal] OUT.png [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    const DesktopConnection connection = OpenDesktop(kind);
    const auto& desktop = connection.desktop;
    if (!desktop) {
        std::fprintf(stderr, "screen-capture: %s\n", connection.problem.c_str());
        return 1;
    }
    Rect r{0, 0, desktop->ScreenSize().x, desktop->ScreenSize().y};
    if (argc == 6) {
        const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
        r = {x, y, x + std::atoi(argv[4]), y + std::atoi(argv[5])};
    }
    PixelImage picture;
    int bitsPerPixel = 0;
    if (r.IsEmpty() || !desktop->CaptureScreen(r, picture, bitsPerPixel) || !picture.SavePng(argv[1])) {
        std::fprintf(stderr, "screen-capture: cannot capture the rectangle into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
