// The stop key as the desktop portal's global shortcut, alone, for the end-to-end test of a desktop
// whose shortcuts it cannot see otherwise:
//
//   portal-stop-key [CHORD]
//       Binds CHORD (default Ctrl+Alt+S) through the GlobalShortcuts portal of the session bus and
//       prints one line: "bound TRIGGER" with the trigger the desktop confirmed, "refused" or
//       "unsupported". While bound, prints "pressed" at each activation, until its standard input
//       closes; then lets the shortcut go and prints "released".
//
// Exit status 2 on bad use, 1 when nothing was bound.
#include "platform/key_chord.h"
#include "platform/wayland/global_shortcuts.h"

#include <cstdio>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 20;

// True while standard input is open; reads and drops what comes.
bool InputOpen() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, kPollMs) <= 0)
        return true;
    char buffer[256];
    return ::read(STDIN_FILENO, buffer, sizeof buffer) > 0;
}

} // namespace

int main(int argc, char** argv) {
    const auto chord = ParseKeyChord(argc > 1 ? argv[1] : "Ctrl+Alt+S");
    if (argc > 2 || !chord) {
        std::cerr << "usage: portal-stop-key [CHORD]\n";
        return 2;
    }
    GlobalShortcuts shortcuts;
    switch (shortcuts.Bind(*chord)) {
    case GlobalShortcuts::Result::Bound:
        std::cout << "bound " << shortcuts.Trigger() << std::endl;
        break;
    case GlobalShortcuts::Result::Refused:
        std::cout << "refused" << std::endl;
        return 1;
    case GlobalShortcuts::Result::Unsupported:
        std::cout << "unsupported" << std::endl;
        return 1;
    }
    while (InputOpen())
        for (int n = shortcuts.TakeActivations(); n > 0; --n)
            std::cout << "pressed" << std::endl;
    shortcuts.Release();
    std::cout << "released" << std::endl;
    return 0;
}
