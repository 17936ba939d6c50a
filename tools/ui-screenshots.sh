#!/usr/bin/env bash
# Takes the README's pictures of the options dialog, the about box, a ticker line and the Statistics
# window on a private Xvfb with openbox, and writes them to docs/screenshots/.
#   tools/ui-screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target ui-screenshots >/dev/null
mkdir -p "$root/docs/screenshots"

# Xvfb picks a free display and writes its number to the pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ server <&3
read -r number <&3
trap 'kill "$server" 2>/dev/null' EXIT
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$build/tools/ui-screenshots" "$root/docs/screenshots"
echo "wrote docs/screenshots/options.png, about.png, ticker.png, statistics.png"
