#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that everything lands where the README says, that
# the installed program runs from its link, and that a reinstall keeps the user's settings file beside
# the program.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
    lib/twinfold-aide/twinfold-aide
    lib/twinfold-aide/Twinfold.ini
    lib/twinfold-aide/Velmora.wav
    bin/twinfold-aide
    share/twinfold-aide/guide.html
    share/twinfold-aide/practice/index.html
    share/twinfold-aide/practice/style.css
    share/twinfold-aide/practice/twinfold.js
    share/twinfold-aide/Twinfold.ini
    share/applications/twinfold-aide.desktop
    share/man/man1/twinfold-aide.1.gz
    share/bash-completion/completions/twinfold-aide
    share/metainfo/org.example.twinfold_aide.metainfo.xml
    share/doc/twinfold-aide/copyright
    share/doc/twinfold-aide/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/twinfold-aide.png")
done
status=0
for file in "${expected[@]}"; do
    if [ ! -f "$prefix/$file" ]; then
        echo "not installed: $file"
        status=1
    fi
done

# The link leads to the program in its own folder, where it looks for its settings.
if [ "$(readlink -f "$prefix/bin/twinfold-aide")" != "$(readlink -f "$prefix/lib/twinfold-aide/twinfold-aide")" ]; then
    echo "bin/twinfold-aide does not lead to lib/twinfold-aide/twinfold-aide"
    status=1
fi
"$prefix/bin/twinfold-aide" --version >/dev/null || { echo "the installed program does not run"; status=1; }
# The settings file beside the program starts as the shipped defaults.
cmp -s "$prefix/lib/twinfold-aide/Twinfold.ini" "$prefix/share/twinfold-aide/Twinfold.ini" ||
    { echo "the settings file beside the program is not the shipped one"; status=1; }
grep -q 'id="feedback"' "$prefix/share/twinfold-aide/guide.html" || { echo "the guide has no feedback section"; status=1; }
grep -q '^Exec=twinfold-aide$' "$prefix/share/applications/twinfold-aide.desktop" || { echo "bad desktop entry"; status=1; }

echo "PlaySpeed=4500" >>"$prefix/lib/twinfold-aide/Twinfold.ini"
cmake --install "$build" --prefix "$prefix" >/dev/null
grep -q '^PlaySpeed=4500$' "$prefix/lib/twinfold-aide/Twinfold.ini" || { echo "a reinstall replaced the settings file"; status=1; }

[ $status -eq 0 ] && echo "installed layout as documented"
exit $status
