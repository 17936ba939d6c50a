#!/usr/bin/env bash
# A newcomer's first ten minutes, timed: a fresh clone of this repository, `./scripts/run.sh --demo` in
# it on a private X server with openbox, and the seconds from the command to the window's first look
# at the game and to its first move (read from the window's --trace). With --cores LIST the whole run
# is kept to those processor cores (taskset), as on a smaller machine: --cores 0,1 for two.
#   tools/first-move.sh [--cores LIST]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pin=()
if [ "${1:-}" = --cores ]; then
    pin=(taskset -c "$2")
fi
scratch="$(mktemp -d)"
demo=""
stop() {
    [ -z "$demo" ] || kill -- "-$demo" 2>/dev/null || true
    [ -z "$demo" ] || wait "$demo" 2>/dev/null || true
    stop_private_xvfb
    [ -z "${openbox:-}" ] || kill "$openbox" 2>/dev/null || true
    rm -rf "$scratch"
}
# shellcheck source=../tests/private_xvfb.sh
source "$root/tests/private_xvfb.sh"
trap stop EXIT
start_private_xvfb "$scratch"
DISPLAY="$display" openbox >/dev/null 2>&1 &
openbox=$!

git clone -q "$root" "$scratch/clone"
trace="$scratch/trace.txt"
start=$(date +%s.%N)
DISPLAY="$display" setsid "${pin[@]}" "$scratch/clone/scripts/run.sh" --demo --trace "$trace" \
    >"$scratch/demo.log" 2>&1 &
demo=$!
seconds() { awk -v now="$(date +%s.%N)" -v start="$start" 'BEGIN { printf "%.0f", now - start }'; }
looked=""
while kill -0 "$demo" 2>/dev/null; do
    if [ -z "$looked" ] && [ -s "$trace" ]; then
        looked="$(seconds)"
        echo "the window's first look at the game: ${looked} s"
    fi
    # A cycle's fourth field holds the moves clicked, five integers each ("-" for none; a note's line
    # holds its words there).
    if [ -s "$trace" ] && awk -F' [|] ' '$4 ~ /^-?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+/ { found = 1 } END { exit !found }' "$trace"; then
        echo "the first move: $(seconds) s"
        exit 0
    fi
    sleep 0.5
done
echo "run.sh ended before a move:" >&2
tail -n 20 "$scratch/demo.log" >&2
exit 1
