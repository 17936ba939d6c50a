#!/usr/bin/env bash
# The window under a limit on its address space (ulimit -v), on a private X server: where the toolkit
# cannot start a thread of its own, the program says so in one line and exits with status 2, never on
# a signal and never hanging on its way out; a limit that leaves room for every thread leaves the window
# running, and it closes in good order on SIGTERM. At least one of the limits here is too tight.
# Usage: memory_limit_test.sh PROGRAM
set -uo pipefail
program="$1"
scratch="$(mktemp -d)"
source "$(dirname "$0")/private_xvfb.sh"
cleanup() {
    stop_private_xvfb
    rm -rf "$scratch"
}
trap cleanup EXIT

# How long a window that runs is given before it is asked to close, and how long it has to close then.
runs_for=8
closes_within=10
expected='twinfold-aide: not enough memory to run the window: a thread could not start ('

start_private_xvfb "$scratch" || exit 1

# Waits up to $2 seconds for process $1 to end; false when it still runs.
ends_within() {
    for _ in $(seq $(($2 * 10))); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    ! kill -0 "$1" 2>/dev/null
}

status=0
refused=0
# Each row: Qt's platform, the limit in KiB.
for row in "xcb 131072" "xcb 262144" "offscreen 131072" "offscreen 262144"; do
    read -r platform limit <<<"$row"
    home="$scratch/home-$platform-$limit"
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    env -i PATH="$PATH" DISPLAY="$display" HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
        QT_QPA_PLATFORM="$platform" LANG=C.UTF-8 \
        bash -c "ulimit -v $limit; exec \"\$0\" --no-history" "$program" >"$home/out" 2>"$home/err" &
    child=$!
    if ! ends_within "$child" "$runs_for"; then
        kill -TERM "$child"
        if ! ends_within "$child" "$closes_within"; then
            kill -KILL "$child"
            echo "$row: the window did not close within $closes_within s of SIGTERM"
            status=1
        fi
    fi
    wait "$child"
    code=$?
    said="$(cat "$home/err")"
    if [ $code -eq 2 ]; then
        refused=$((refused + 1))
        if [ "$(wc -l <"$home/err")" -ne 1 ] || [[ "$said" != "$expected"* ]]; then
            echo "$row: exit status 2, but it said: $said"
            status=1
        fi
    elif [ $code -gt 128 ]; then
        echo "$row: ended on signal $((code - 128)), saying: $said"
        status=1
    elif [ $code -ne 0 ] || [ -n "$said" ]; then
        echo "$row: exit status $code, saying: $said"
        status=1
    fi
    echo "$row: exit status $code${said:+, \"$said\"}"
done
if [ $status -eq 0 ] && [ $refused -eq 0 ]; then
    echo "no limit here was too tight for a thread: the test shows nothing on this machine"
    status=1
fi
exit $status
