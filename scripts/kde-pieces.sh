#!/usr/bin/env bash
# Unpacks KDE's desktop portal backend and the Plasma pieces its dialogs load (the task manager, the
# system dialog and look-and-feel QML) into .cache/kde-portal, for the KDE end-to-end test. They are
# fetched with apt-get download, which checks each package against the archive's signed checksums,
# and unpacked rather than installed: plasma-workspace would pull in a whole Plasma desktop, and an
# installed KDE backend would also answer the GNOME session's portal for what GNOME's lacks. The
# libraries they need are installed by ./scripts/deps.sh.
#   ./scripts/kde-pieces.sh    does nothing when the same versions are unpacked already
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(xdg-desktop-portal-kde plasma-workspace plasma-workspace-data)
target=.cache/kde-portal

versions() {
    for p in "${packages[@]}"; do
        echo "$p $(apt-cache policy "$p" | sed -n 's/^ *Candidate: //p')"
    done
}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
wanted=$(versions)
# Without the archive's lists apt knows no candidate.
if echo "$wanted" | grep -q -E ' (\(none\))?$'; then
    $sudo apt-get update -qq
    wanted=$(versions)
fi
if [ -f "$target/versions" ] && [ "$(cat "$target/versions")" = "$wanted" ]; then
    exit 0
fi
echo "Unpacking into $target: ${packages[*]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt drops its privileges to _apt for the download where that user can write the folder.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    chown _apt "$work"
fi
(cd "$work" && apt-get download -qq "${packages[@]}")
rm -rf "$target"
mkdir -p "$target"
for deb in "$work"/*.deb; do
    dpkg-deb -x "$deb" "$target"
done
echo "$wanted" >"$target/versions"
