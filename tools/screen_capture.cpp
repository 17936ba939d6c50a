// Saves the X screen, or a rectangle of it, as a PNG, through the program's own capture:
//   screen-capture OUT.png [X Y WIDTH HEIGHT]
// For the window's screenshots (tools/window-screenshots.mjs) and the end-to-end tests, which read
// the pixels of the program's window.
#include "platform/x11/x11_desktop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: screen-capture OUT.png [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    std::string problem;
    const auto desktop = CX11Desktop::Connect(nullptr, problem);
    if (!desktop) {
        std::fprintf(stderr, "screen-capture: %s\n", problem.c_str());
        return 1;
    }
    Rect r{0, 0, desktop->ScreenSize().x, desktop->ScreenSize().y};
    if (argc == 6) {
        const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
        r = {x, y, x + std::atoi(argv[4]), y + std::atoi(argv[5])};
    }
    CExtBitmap picture;
    int bitsPerPixel = 0;
    if (r.IsEmpty() || !desktop->CaptureScreen(r, picture, bitsPerPixel) || !picture.SavePng(argv[1])) {
        std::fprintf(stderr, "screen-capture: cannot capture the rectangle into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
