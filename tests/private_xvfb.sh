# A private X server for the shell tests, sourced: start_private_xvfb FOLDER starts Xvfb on a display it
# picks itself and sets `display` (":N") and `xvfb` (its process id); stop_private_xvfb ends it.

start_private_xvfb() {
    local folder="$1"
    exec {fd}> >(cat >"$folder/display")
    Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp 2>"$folder/xvfb.log" &
    xvfb=$!
    exec {fd}>&-
    for _ in $(seq 100); do
        [ -s "$folder/display" ] && break
        sleep 0.1
    done
    display=":$(head -n 1 "$folder/display")"
    if [ "$display" = ":" ]; then
        echo "Xvfb did not start: $(tail -n 1 "$folder/xvfb.log")"
        return 1
    fi
}

stop_private_xvfb() {
    if [ -n "${xvfb:-}" ]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    xvfb=""
}
