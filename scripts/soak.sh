#!/usr/bin/env bash
# Long unattended play, not part of ./scripts/test.sh: builds the program, then lets it play GAMES games
# (default 20) of the practice table in Chromium on a private X server, with the table's pop-ups and a
# round time of ROUND_SECONDS (default 60) on, stops it with Ctrl+C and reports games, moves, presses
# the table ignored, positions read that the table never showed, resident memory at the start and the
# end, the stop latency and any button left pressed. ROUND_SECONDS 0 plays without a round time at the
# program's default settings, as a new install, with the history on in a private folder: every game must
# end by itself and none stall; then the program is killed with SIGKILL mid-game and `stats` must list
# exactly the games played with the table's results. Exits with 1 when a goal is missed.
#   ./scripts/soak.sh [GAMES] [ROUND_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh run test soak
if [ ! -d tests/e2e/node_modules ] || [ tests/e2e/package-lock.json -nt tests/e2e/node_modules ]; then
    npm ci --prefix tests/e2e --no-audit --no-fund --loglevel=error
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 2 --target twinfold-aide
exec node tests/e2e/soak.mjs "${1:-20}" "${2:-60}"
