#!/usr/bin/env bash
# The menu entry and the AppStream metadata as a software centre reads them: both pass their
# validators (offline), the metadata's newest release is the program's version, and the two name
# each other and the program.
# Usage: desktop_metadata_test.sh PROGRAM DESKTOP_FILE METAINFO_FILE
set -euo pipefail
program="$1"
desktop="$2"
metainfo="$3"
status=0
fail() {
    echo "$*"
    status=1
}

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"

version="$("$program" --version | sed -n 's/^twinfold-aide \([^ ]*\)$/\1/p')"
[ -n "$version" ] || fail "--version says \"$("$program" --version)\""
release="$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*"\(.*\)"/\1/')"
[ "$release" = "$version" ] || fail "the metadata's newest release is \"$release\", --version says \"$version\""
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
    fail "the metadata does not launch $(basename "$desktop")"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
grep -q "<binary>$exec_name</binary>" "$metainfo" || fail "the metadata does not provide $exec_name"
[ "$exec_name" = "$(basename "$program")" ] || fail "the menu entry runs $exec_name"

[ $status -eq 0 ] && echo "menu entry and metadata valid, release $version"
exit $status
