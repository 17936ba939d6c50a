#!/usr/bin/env bash
# What ./scripts/deps.sh would install for PURPOSE... on a fresh minimal Debian system, from apt's own
# simulation (apt-get install -s: nothing is installed or removed). apt is shown an empty package
# database and asked once for the packages of priority required (a minimal system, as debootstrap's
# minbase leaves one) and once for those and the purposes' packages; the difference is what deps.sh
# adds. Prints the number of packages and their installed size.
#   tools/install-size.sh run            the packages ./scripts/run.sh installs
#   tools/install-size.sh run test package
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
: >"$scratch/status"

mapfile -t base < <(awk -v RS= '/(^|\n)Priority: required(\n|$)/ || /(^|\n)Package: apt(\n|$)/ {
    match($0, /Package: [^\n]*/); print substr($0, RSTART + 9, RLENGTH - 9) }' /var/lib/dpkg/status)
mapfile -t packages < <("$root/scripts/deps.sh" --list "$@")

# The packages apt would install for the given names, as name=version, one a line.
simulate() {
    apt-get install -s -q --no-install-recommends -o Dir::State::status="$scratch/status" "$@" \
        >"$scratch/simulation" 2>&1 || {
        cat "$scratch/simulation" >&2
        exit 1
    }
    sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1=\2/p' "$scratch/simulation" | sort
}
# The installed size of the packages named, in MiB.
mebibytes() {
    local kib
    kib="$(xargs apt-cache show --no-all-versions | awk '/^Installed-Size: / { sum += $2 } END { print sum }')"
    echo $((kib / 1024))
}
simulate "${base[@]}" >"$scratch/minimal"
simulate "${base[@]}" "${packages[@]}" >"$scratch/with"
comm -13 "$scratch/minimal" "$scratch/with" >"$scratch/added"
echo "$*: $(wc -l <"$scratch/added") packages, $(mebibytes <"$scratch/added") MiB installed, on a minimal" \
    "system of $(wc -l <"$scratch/minimal") packages"
