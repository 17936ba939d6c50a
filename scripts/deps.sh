#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, skipping those already present.
#   ./scripts/deps.sh run              building and running the program (./scripts/run.sh, the demo)
#   ./scripts/deps.sh run package      and building and checking the Debian package (./scripts/package.sh)
#   ./scripts/deps.sh                  everything the test suite needs: run, test and package
#                                      (./scripts/test.sh; the sanitizer runtimes come with g++)
#   ./scripts/deps.sh run fuzz         and clang with its libFuzzer runtime, for ./scripts/fuzz.sh
#   ./scripts/deps.sh run test soak    and xinput, with which ./scripts/soak.sh checks the pointer's buttons
#   ./scripts/deps.sh --list PURPOSE...  only print the packages of the purposes, one a line
# While another package manager holds apt's lock (an unattended upgrade, a software centre), it waits,
# saying so, for up to TWINFOLD_APT_WAIT seconds (default 900).
set -euo pipefail

# Building the program, its guide and its pages, and running it with the demo's practice table.
run_packages=(
    build-essential cmake ninja-build pkg-config nodejs
    libpng-dev libsimpleini-dev libsqlite3-dev
    qt6-base-dev qt6-charts-dev
    # Qt Charts' CMake files need Qt OpenGL's, which qt6-charts-dev does not bring along.
    libqt6opengl6-dev
    # The window's own Qt plugin for a Wayland desktop without XWayland.
    qt6-wayland
    libxcb1-dev libxcb-ewmh-dev libxcb-xtest0-dev libxcb-shm0-dev libxcb-icccm4-dev libxcb-keysyms1-dev libxcb-xinput-dev
    libwayland-dev libxkbcommon-dev libglib2.0-dev libpipewire-0.3-dev
    # The demo's browser, the desktop's opener of the guide and the practice table, a font for the window.
    chromium xdg-utils fonts-dejavu-core
)
# The test suite, beyond what running needs.
test_packages=(
    clang-format libgtest-dev libgmock-dev libbenchmark-dev
    xvfb openbox trayer x11-utils xauth xdotool fonts-dejavu-extra fonts-liberation2
    # Firefox for its end-to-end test, and for the Firefox screenshots among the recognition fixtures.
    firefox-esr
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
    # The sqlite3 shell, which the history benchmark runs beside the program on the same file.
    sqlite3
    # KDE's portal backend for its end-to-end test, which ./scripts/kde-pieces.sh unpacks rather than
    # installs: the libraries it runs on, Qt's Wayland plugin, and the QML modules of its share dialog.
    kio libkf5configcore5 libkf5configgui5 libkf5coreaddons5 libkf5globalaccel-bin libkf5globalaccel5
    libkf5i18n5 libkf5iconthemes5 libkf5itemviews5 libkf5kiocore5 libkf5kiofilewidgets5 libkf5kiogui5
    libkf5kiowidgets5 libkf5notifications5 libkf5service-bin libkf5service5 libkf5waylandclient5
    libkf5windowsystem5 libqt5printsupport5 libqt5qml5 libqt5quick5 qtwayland5
    qml-module-qtquick-layouts qml-module-qtquick-controls2 qml-module-org-kde-kirigami2
    qml-module-org-kde-pipewire libkpipewire5 libtaskmanager6abi1
)
# The Debian package: the man page, dpkg-shlibdeps, and the checks of the package and its metadata
# (hardening-check comes with devscripts, which adds little to lintian's own dependencies).
package_packages=(
    help2man dpkg-dev file lintian devscripts appstream desktop-file-utils
)
fuzz_packages=(clang libclang-rt-14-dev)
soak_packages=(xinput)

list_only=""
if [ "${1:-}" = --list ]; then
    list_only=1
    shift
fi
purposes=("$@")
[ ${#purposes[@]} -gt 0 ] || purposes=(run test package)
packages=()
for purpose in "${purposes[@]}"; do
    case "$purpose" in
    run) packages+=("${run_packages[@]}") ;;
    test) packages+=("${test_packages[@]}") ;;
    package) packages+=("${package_packages[@]}") ;;
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    soak) packages+=("${soak_packages[@]}") ;;
    *)
        echo "deps.sh: a purpose is run, test, package, fuzz or soak, not \"$purpose\"" >&2
        exit 2
        ;;
    esac
done

# The end-to-end tests' node packages come through npm. Some builds of nodejs bring it along; Debian's
# own keeps it in a package of its own.
npm=()
if [[ " ${purposes[*]} " == *" test "* ]] && { [ -n "$list_only" ] || ! command -v npm >/dev/null 2>&1; }; then
    npm=(npm)
fi
if [ -n "$list_only" ]; then
    printf '%s\n' "${packages[@]}" "${npm[@]}"
    exit 0
fi

missing=("${npm[@]}")
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# apt-get with the given arguments; while another package manager holds the lock, tried again every
# few seconds until the wait is over, with one line saying so.
apt_get() {
    local errors waited=0 said=""
    errors="$(mktemp)"
    until "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors"; do
        if ! grep -q -e 'Could not get lock' -e 'Unable to acquire' -e 'Unable to lock' "$errors"; then
            cat "$errors" >&2
            rm -f "$errors"
            return 1
        fi
        if [ "$waited" -ge "${TWINFOLD_APT_WAIT:-900}" ]; then
            echo "deps.sh: apt is still busy after ${waited} s; try again once the other package manager is done:" >&2
            cat "$errors" >&2
            rm -f "$errors"
            return 1
        fi
        if [ -z "$said" ]; then
            echo "deps.sh: waiting for another package manager to finish (apt's lock is held)" >&2
            said=1
        fi
        sleep "${TWINFOLD_APT_RETRY:-5}"
        waited=$((waited + ${TWINFOLD_APT_RETRY:-5}))
    done
    cat "$errors" >&2
    rm -f "$errors"
}

echo "Installing ${#missing[@]} packages for ${purposes[*]}: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
