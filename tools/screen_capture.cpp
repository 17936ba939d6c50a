// Saves the X screen (or with --wayland the wlroots compositor's output), or a rectangle of it, as a
// PNG, through the program's own capture:
//   screen-capture [--wayland] OUT.png [X Y WIDTH HEIGHT]
// For the window's screenshots (tools/window-screenshots.mjs) and the end-to-end tests, which read
// the pixels of the program's window or of the page.
#include "platform/open_desktop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const bool wayland = argc > 1 && std::string(argv[1]) == "--wayland";
    if (wayland) {
        --argc;
        ++argv;
    }
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: screen-capture [--wayland] OUT.png [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    const DesktopConnection connection = OpenDesktop(wayland ? DesktopKind::Wayland : DesktopKind::X11);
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
