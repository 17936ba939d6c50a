#!/usr/bin/env bash
# Installs what running needs (./scripts/deps.sh run), builds the program with its guide, practice
# table and sound in build-release (Release, no tests) and starts twinfold-aide.
#   ./scripts/run.sh                 open the main window beside the game shown in a browser window
#   ./scripts/run.sh --demo [ARGS]   open the practice table in Chromium (three-minute rounds) and the
#                                    window, which starts playing once it has found the game (ARGS go
#                                    to the window, e.g. --trace FILE)
#   ./scripts/run.sh COMMAND ...     any command of twinfold-aide (see --help)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
# Progress goes to stderr, out of the way of a command's own output.
cores="$(nproc)"
if [ ! -x "$root/build-release/app/twinfold-aide" ]; then
    echo "run.sh: the first build, in $root/build-release on $cores cores, takes about 1.5 minutes on 2" \
        "cores and half a minute on 6" >&2
fi
NINJA_STATUS="run.sh: building [%f/%t] " cmake --build "$root/build-release" -j "$cores" \
    --target twinfold-aide twinfold_pages >&2
program="$root/build-release/app/twinfold-aide"

if [ $# -eq 0 ]; then
    exec "$program"
fi
if [ "$1" != "--demo" ]; then
    exec "$program" "$@"
fi
shift
if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: --demo needs an X11 display to show the practice table (DISPLAY is not set)" >&2
    exit 2
fi
# Everything the browser writes goes into one throwaway folder: its profile, and what it keeps beside
# the profile in the user's own folders (crash reports, the certificate store, caches).
profile="$(mktemp -d)"
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
env HOME="$profile" XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}" XDG_CONFIG_HOME="$profile/config" \
    XDG_CACHE_HOME="$profile/cache" XDG_DATA_HOME="$profile/data" \
    chromium "${sandbox[@]}" --test-type --no-first-run --no-default-browser-check --disable-background-networking \
    --disable-component-update --disable-sync --disable-breakpad --password-store=basic \
    --user-data-dir="$profile/chromium" --force-device-scale-factor=1 --window-position=40,30 --window-size=1000,900 \
    --app="file://$root/practice/index.html?seed=$((RANDOM + 1))&time=180" >/dev/null 2>&1 &
browser=$!
end_demo() {
    kill "$browser" 2>/dev/null || true
    # Chromium writes to its profile while it shuts down: the folder goes once it has ended.
    wait "$browser" 2>/dev/null || true
    rm -rf "$profile"
}
trap end_demo EXIT
# Ctrl+C is how the demo ends: the window closes in good order, and so does the script.
trap 'exit 0' INT TERM
sleep 3
"$program" --start "$@"
