#!/usr/bin/env bash
# scripts/deps.sh against a stand-in apt on a machine where nothing is installed: each purpose asks for
# its own packages and no others, a busy apt is waited for with one line, and a real apt failure or a
# lock that stays held ends the script with apt's own message.
# Usage: deps_test.sh SOURCE_DIR
set -euo pipefail
deps="$1/scripts/deps.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
    echo "$*"
    status=1
}

# dpkg-query knows no package; apt-get writes its arguments to calls.log and, while the file "locked"
# holds a number above 0, fails as a held lock does, counting down; with "broken" it fails otherwise.
mkdir "$scratch/bin"
cat >"$scratch/bin/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
cat >"$scratch/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_APT/calls.log"
if [ -f "$FAKE_APT/broken" ]; then
    echo "E: Unable to locate package qt6-base-dev" >&2
    exit 100
fi
left="$(cat "$FAKE_APT/locked" 2>/dev/null || echo 0)"
if [ "$left" -gt 0 ]; then
    echo $((left - 1)) >"$FAKE_APT/locked"
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    exit 100
fi
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$scratch/bin/sudo"
chmod +x "$scratch/bin/"*

# Runs deps.sh with the given purposes; sets out (its output) and code (its exit status).
run_deps() {
    rm -f "$scratch/calls.log"
    code=0
    out="$(PATH="$scratch/bin:$PATH" FAKE_APT="$scratch" TWINFOLD_APT_RETRY=0 "$@" 2>&1)" || code=$?
}
# The packages of the install call.
installed() {
    grep '^install ' "$scratch/calls.log" | tr ' ' '\n' | grep -v -e '^-' -e '^install$' | sort -u
}

# Purposes, a package each asks for, and one it must not.
cases=(
    "run|qt6-base-dev chromium nodejs|lintian sway libgtest-dev xvfb help2man firefox-esr"
    "run package|qt6-base-dev help2man lintian devscripts|sway libgtest-dev xvfb firefox-esr"
    "|qt6-base-dev libgtest-dev xvfb sway lintian devscripts help2man|clang xinput"
    "run fuzz|qt6-base-dev clang|lintian xvfb"
)
for c in "${cases[@]}"; do
    IFS='|' read -r purposes wanted unwanted <<<"$c"
    read -r -a words <<<"$purposes"
    run_deps bash "$deps" "${words[@]}"
    [ "$code" -eq 0 ] || fail "deps.sh ${purposes}: exit $code: $out"
    got="$(installed)"
    for p in $wanted; do
        grep -qx -- "$p" <<<"$got" || fail "deps.sh ${purposes}: does not install $p"
    done
    for p in $unwanted; do
        ! grep -qx -- "$p" <<<"$got" || fail "deps.sh ${purposes}: installs $p"
    done
done

run_deps bash "$deps" tests
[ "$code" -eq 2 ] && [ "$(wc -l <<<"$out")" -eq 1 ] && [[ $out == *'not "tests"'* ]] ||
    fail "an unknown purpose: exit $code, \"$out\""
[ ! -f "$scratch/calls.log" ] || fail "an unknown purpose called apt-get"

# Busy for two tries, then free: one line, and the update and the install both done.
echo 2 >"$scratch/locked"
run_deps bash "$deps" run
[ "$code" -eq 0 ] || fail "a busy apt: exit $code: $out"
[ "$(grep -c 'waiting for another package manager' <<<"$out")" -eq 1 ] || fail "a busy apt is not said once: $out"
[ "$(grep -c '^update' "$scratch/calls.log")" -eq 3 ] && [ "$(grep -c '^install' "$scratch/calls.log")" -eq 1 ] ||
    fail "a busy apt: the calls were $(tr '\n' ';' <"$scratch/calls.log")"

# Held for longer than the wait: apt's message, and no install.
echo 5 >"$scratch/locked"
run_deps env TWINFOLD_APT_WAIT=0 bash "$deps" run
[ "$code" -ne 0 ] && [[ $out == *"still busy"* ]] && [[ $out == *"held by process 4242"* ]] ||
    fail "a lock held too long: exit $code, \"$out\""
! grep -q '^install' "$scratch/calls.log" || fail "a lock held too long: install was tried"
rm -f "$scratch/locked"

# Another failure is not waited for: apt's message, at once.
touch "$scratch/broken"
run_deps bash "$deps" run
[ "$code" -ne 0 ] && [[ $out == *"Unable to locate package"* ]] && [[ $out != *waiting* ]] ||
    fail "a failing apt: exit $code, \"$out\""
[ "$(wc -l <"$scratch/calls.log")" -eq 1 ] || fail "a failing apt was called again"

[ $status -eq 0 ] && echo "deps.sh: each purpose its own packages; a busy apt waited for"
exit $status
