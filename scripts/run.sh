#!/usr/bin/env bash
# Installs what is missing, builds in release mode and starts twinfold-aide.
#   ./scripts/run.sh                 open the main window beside the game shown in a browser window
#   ./scripts/run.sh --demo [ARGS]   open the practice table in Chromium (three-minute rounds) and the
#                                    window, which starts playing once it has found the game (ARGS go
#                                    to the window, e.g. --trace FILE)
#   ./scripts/run.sh COMMAND ...     any command of twinfold-aide (see --help)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
# The first build takes a minute or more: its progress shows on stderr, out of the way of a command's
# own output.
echo "run.sh: building twinfold-aide in $root/build-release" >&2
cmake --build "$root/build-release" -j 2 --target twinfold-aide >&2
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
profile="$(mktemp -d)"
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
chromium "${sandbox[@]}" --test-type --no-first-run --no-default-browser-check --disable-background-networking \
    --disable-component-update --disable-sync --password-store=basic --user-data-dir="$profile" \
    --force-device-scale-factor=1 --window-position=40,30 --window-size=1000,900 \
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
