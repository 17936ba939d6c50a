#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, skipping those already present.
#   ./scripts/deps.sh           what ./scripts/run.sh and ./scripts/test.sh need (the sanitizer runtimes
#                               come with g++)
#   ./scripts/deps.sh --fuzz    and clang with its libFuzzer runtime, for ./scripts/fuzz.sh
#   ./scripts/deps.sh --soak    and xinput, with which ./scripts/soak.sh checks the pointer's buttons
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libpng-dev libsimpleini-dev libsqlite3-dev
    qt6-base-dev qt6-multimedia-dev qt6-charts-dev
    # The window's own Qt plugin for a Wayland desktop without XWayland.
    qt6-wayland
    # Qt Charts' CMake files need Qt OpenGL's, which qt6-charts-dev does not bring along.
    libqt6opengl6-dev
    libxcb1-dev libxcb-ewmh-dev libxcb-xtest0-dev libxcb-shm0-dev libxcb-icccm4-dev libxcb-keysyms1-dev libxcb-xinput-dev
    libwayland-dev libxkbcommon-dev sway libglib2.0-dev libpipewire-0.3-dev
    xvfb openbox trayer chromium x11-utils xauth xdotool fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
    # Firefox for its end-to-end test, and for the Firefox screenshots among the recognition fixtures.
    firefox-esr
    nodejs
    help2man dpkg-dev file lintian appstream desktop-file-utils
    # Wayland desktops for the end-to-end test on XWayland: each compositor, XWayland, a session bus
    # for mutter and kwin, and xhost, with which sway (run as a plain user) lets root's clients in.
    sway weston mutter kwin-wayland xwayland dbus-daemon x11-xserver-utils
    # The desktop portals' end-to-end test: PipeWire, its session manager and the portal with GNOME's
    # backend, on mutter.
    pipewire wireplumber xdg-desktop-portal xdg-desktop-portal-gnome
    # The window read through the accessibility bus as a screen reader reads it: the bus and its
    # registry, and Python's client of it.
    at-spi2-core python3-pyatspi
    # Stand-ins for the session bus's screen saver, inhibit portal and notification service.
    python3-dbusmock
    # KDE's portal backend for its end-to-end test, which ./scripts/kde-pieces.sh unpacks rather than
    # installs: the libraries it runs on, Qt's Wayland plugin, and the QML modules of its share dialog.
    kio libkf5configcore5 libkf5configgui5 libkf5coreaddons5 libkf5globalaccel-bin libkf5globalaccel5
    libkf5i18n5 libkf5iconthemes5 libkf5itemviews5 libkf5kiocore5 libkf5kiofilewidgets5 libkf5kiogui5
    libkf5kiowidgets5 libkf5notifications5 libkf5service-bin libkf5service5 libkf5waylandclient5
    libkf5windowsystem5 libqt5printsupport5 libqt5qml5 libqt5quick5 qtwayland5
    qml-module-qtquick-layouts qml-module-qtquick-controls2 qml-module-org-kde-kirigami2
    qml-module-org-kde-pipewire libkpipewire5 libtaskmanager6abi1
)
case "${1:-}" in
--fuzz) packages+=(clang libclang-rt-14-dev) ;;
--soak) packages+=(xinput) ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Some builds of nodejs bring npm along; Debian's own keeps it in a package of its own.
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
