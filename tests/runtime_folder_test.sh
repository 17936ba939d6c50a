#!/usr/bin/env bash
# A runtime folder ($XDG_RUNTIME_DIR) that cannot hold the one-copy lock: a regular file, a path under
# a file, a folder the user may not write in. `play` and the window each say so in one line, and only
# once (not again in the toolkit's words), and keep running until they are asked to end.
# Usage: runtime_folder_test.sh PROGRAM
set -uo pipefail
program="$1"
scratch="$(mktemp -d)"
chmod 755 "$scratch"
source "$(dirname "$0")/private_xvfb.sh"
cleanup() {
    stop_private_xvfb
    rm -rf "$scratch"
}
trap cleanup EXIT
start_private_xvfb "$scratch" || exit 1

# How long each copy runs before it is asked to end, and how long it has to end then.
runs_for=3
ends_within=10
# A folder that is not writable is writable to root: as root, the program runs as nobody there.
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)

touch "$scratch/a-file"
mkdir -m 500 "$scratch/read-only"
[ ${#as_user[@]} -gt 0 ] && chown 65534:65534 "$scratch/read-only"

# A sanitizer build's options (its leak suppressions: D-Bus keeps its buffers) go to the program too,
# the suppressions copied where the user it runs as can read them.
sanitizer_options=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    value="${!name:-}"
    [ -z "$value" ] && continue
    if [[ "$value" =~ suppressions=([^:]*) ]] && [ -r "${BASH_REMATCH[1]}" ]; then
        cp "${BASH_REMATCH[1]}" "$scratch/$name.supp"
        chmod 644 "$scratch/$name.supp"
        value="${value/${BASH_REMATCH[1]}/$scratch/$name.supp}"
    fi
    # What was suppressed is no word of the program's: the test counts those.
    [ "$name" = LSAN_OPTIONS ] && value="$value:print_suppressions=0"
    sanitizer_options+=("$name=$value")
done

status=0
# Runs `program ARGS...` with XDG_RUNTIME_DIR=$1 until it is sent $2; puts its exit status in `code`
# and what it wrote in "$home/out" and "$home/err".
run_copy() {
    local runtime="$1" signal="$2"
    shift 2
    "${as_user[@]}" env -i PATH="$PATH" DISPLAY="$display" HOME="$home" XDG_RUNTIME_DIR="$runtime" \
        XDG_CONFIG_HOME="$home/config" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 "${sanitizer_options[@]}" "$program" "$@" \
        >"$home/out" 2>"$home/err" &
    local child=$!
    sleep "$runs_for"
    if ! kill -0 "$child" 2>/dev/null; then
        wait "$child"
        code="ended by itself with $?"
        return
    fi
    kill "-$signal" "$child"
    for _ in $(seq $((ends_within * 10))); do
        kill -0 "$child" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$child" 2>/dev/null && kill -KILL "$child"
    wait "$child"
    code=$?
}

# Each row: the runtime folder, and what the line says of it.
rows=(
    "$scratch/a-file|$scratch/a-file is a file, not a folder for the lock"
    "$scratch/a-file/runtime|cannot make the folder $scratch/a-file/runtime: Not a directory"
    "$scratch/read-only|cannot write the lock in the folder $scratch/read-only: Permission denied"
)
for row in "${rows[@]}"; do
    runtime="${row%%|*}"
    says="twinfold-aide: ${row#*|}"
    home="$(mktemp -d "$scratch/home-XXXXXX")"
    chmod 777 "$home"

    run_copy "$runtime" INT play --no-history
    lines="$(grep -c 'one-copy lock' "$home/out")"
    if [ "$code" != 0 ] || [ "$lines" -ne 1 ] || ! grep -qxF "$says; playing without the one-copy lock" "$home/out" ||
        [ -s "$home/err" ]; then
        echo "play with XDG_RUNTIME_DIR=$runtime: exit $code, said:"
        cat "$home/out" "$home/err"
        status=1
    fi

    run_copy "$runtime" TERM --no-history
    if [ "$code" != 0 ] || [ "$(cat "$home/err")" != "$says; running without the one-copy lock" ]; then
        echo "the window with XDG_RUNTIME_DIR=$runtime: exit $code, said:"
        cat "$home/err"
        status=1
    fi
done
[ $status -eq 0 ] && echo "play and the window said each runtime folder's trouble once, and ran on"
exit $status
