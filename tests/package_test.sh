#!/usr/bin/env bash
# The Debian package as a user gets it: made from this build tree by scripts/package.sh, checked by
# lintian and its program by hardening-check, its fields as a package manager shows them, unpacked with
# dpkg-deb -x into a scratch root, where the man page and the completion match the unpacked program's
# --help, and the program prints the package's version, opens its window on a private X server and
# finds its guide and practice table. Afterwards the user's folders hold nothing from it but the
# settings file (and the history).
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
    echo "$*"
    status=1
}

deb="$("$source_dir/scripts/package.sh" "$build" "$scratch/out" | tail -n 1)"
echo "package: $(basename "$deb")"

# One lintian run: errors fail the test, warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian finds errors in the package"

version="$(dpkg-deb -f "$deb" Version)"
depends="$(dpkg-deb -f "$deb" Depends)"
# From dpkg-shlibdeps the libraries the program links, each with its least version, and the icon theme
# whose folders the icons go into.
for package in libc6 libqt6widgets6 libqt6charts6 libpng16-16 libxcb1 hicolor-icon-theme; do
    [[ ", $depends," =~ ", $package"[\ ,] ]] || fail "Depends lacks $package: $depends"
done
# The start-up sound goes through the desktop's own player, not a toolkit of its own.
[[ $depends != *multimedia* ]] || fail "Depends names a multimedia library: $depends"
# Each field: what it must hold.
fields=(
    "Recommends|pipewire-bin | pulseaudio-utils | alsa-utils"
    "Suggests|chromium | firefox-esr"
    "Description|Wayland"
)
for f in "${fields[@]}"; do
    [[ "$(dpkg-deb -f "$deb" "${f%%|*}")" == *"${f#*|}"* ]] ||
        fail "${f%%|*} lacks \"${f#*|}\": $(dpkg-deb -f "$deb" "${f%%|*}")"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
root="$(cd "$root" && pwd -P)"
# No address that leads nowhere: the package and its metadata name no placeholder site.
! grep -r -l 'example\.org/' "$root/usr/share/metainfo" "$root/usr/share/applications" ||
    fail "the metadata points at a placeholder site"
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "Homepage: $(dpkg-deb -f "$deb" Homepage)"

# Debian's hardening: stack protector, fortified functions, PIE, read-only relocations bound at start.
# The flags of Debian 12 do not turn on control-flow protection, which hardening-check would ask for.
hardening-check --nocfprotection "$root/usr/lib/twinfold-aide/twinfold-aide" || fail "hardening-check fails"

# The man page and the completion as installed, against the installed program's --help.
docs_test="$source_dir/tests/help_docs_test.sh"
bash "$docs_test" man "$root/usr/lib/twinfold-aide/twinfold-aide" "$root/usr/share/man/man1/twinfold-aide.1.gz" ||
    fail "the installed man page"
bash "$docs_test" completion "$root/usr/lib/twinfold-aide/twinfold-aide" \
    "$root/usr/share/bash-completion/completions/twinfold-aide" || fail "the installed completion"
expected=(
    bin/twinfold-aide
    lib/twinfold-aide/twinfold-aide
    lib/twinfold-aide/Velmora.wav
    share/twinfold-aide/Twinfold.ini
    share/twinfold-aide/guide.html
    share/twinfold-aide/practice/index.html
    share/applications/twinfold-aide.desktop
    share/icons/hicolor/256x256/apps/twinfold-aide.png
    share/man/man1/twinfold-aide.1.gz
    share/bash-completion/completions/twinfold-aide
    share/metainfo/org.example.twinfold_aide.metainfo.xml
    share/doc/twinfold-aide/copyright
    share/doc/twinfold-aide/changelog.gz
)
for file in "${expected[@]}"; do
    [ -e "$root/usr/$file" ] || fail "not in the package: /usr/$file"
done
# Installed for every user, the program keeps no settings of its own beside it.
[ ! -e "$root/usr/lib/twinfold-aide/Twinfold.ini" ] || fail "the package holds /usr/lib/twinfold-aide/Twinfold.ini"
file "$root/usr/lib/twinfold-aide/twinfold-aide" | grep -q ', stripped' || fail "the program is not stripped"

# One version everywhere: the package, --version, the changelog, the metadata.
home="$scratch/home"
mkdir -p "$home"
as_user() {
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME HOME="$home" "$@"
}
[ "$(as_user "$root/usr/bin/twinfold-aide" --version)" = "twinfold-aide $version" ] ||
    fail "the unpacked program says \"$(as_user "$root/usr/bin/twinfold-aide" --version)\", the package is $version"
[ "$(zcat "$root/usr/share/doc/twinfold-aide/changelog.gz" | head -n 1)" = \
    "twinfold-aide ($version) unstable; urgency=medium" ] || fail "the changelog's newest entry is not $version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.example.twinfold_aide.metainfo.xml" ||
    fail "the metadata has no release $version"

# The window on a private X server, as a user whose folders are empty.
TWINFOLD_ROOT="$root" TWINFOLD_HOME="$home" node --test --test-reporter=spec \
    "$source_dir/tests/e2e/package.test.mjs" || fail "the unpacked program's window"

# Removed, the program leaves the user only the settings file and the history.
rm -rf "$root"
left="$(cd "$home" && find . -type f | sort | grep -v -x -e ./.config/twinfold-aide/Twinfold.ini \
    -e ./.local/share/twinfold-aide/history.sqlite || true)"
[ -z "$left" ] || fail "left in the user's folder: $(tr '\n' ' ' <<<"$left")"

[ $status -eq 0 ] && echo "package $version built, clean and working unpacked"
exit $status
