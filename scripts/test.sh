#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (C++ and the practice table's), then
# builds the program and its tests again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the suite once more: every test but the end-to-end games in Chromium (on Xvfb and on the Wayland
# compositors) and the practice table's own JavaScript tests, which no sanitizer reaches, and the
# Debian package, made from the plain build only.
#   ./scripts/test.sh [CTEST ARGS]                     the plain run, then the ASan+UBSan run
#   ./scripts/test.sh --sanitize=address [CTEST ARGS]  only the ASan+UBSan run (in build-asan)
#   ./scripts/test.sh --sanitize=thread [CTEST ARGS]   only a ThreadSanitizer run (in build-tsan)
#   ./scripts/test.sh --plain [CTEST ARGS]             only the plain run (in build)
# CTEST ARGS go to every ctest run, for example -R settings -V.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=(plain address)
case "${1:-}" in
--plain)
    runs=(plain)
    shift
    ;;
--sanitize=address | --sanitize=thread)
    runs=("${1#--sanitize=}")
    shift
    ;;
--sanitize=*)
    echo "test.sh: --sanitize takes address or thread, not \"${1#--sanitize=}\"" >&2
    exit 2
    ;;
esac

./scripts/deps.sh
# The end-to-end test drives Chromium through playwright-core (npm).
if [ ! -d tests/e2e/node_modules ] || [ tests/e2e/package-lock.json -nt tests/e2e/node_modules ]; then
    npm ci --prefix tests/e2e --no-audit --no-fund --loglevel=error
fi

for run in "${runs[@]}"; do
    case "$run" in
    plain)
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        cmake --build build -j 2
        ctest --test-dir build --output-on-failure -j 2 "$@"
        ;;
    address)
        echo "== the suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)"
        # Set for the build too, which lists each test program's tests by running it. libxkbcommon-x11
        # (under Qt on X11) hands strndup a name that is not NUL-terminated within its length, which
        # ASan's strndup check takes for an overflow; that check is left out.
        export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1:intercept_strndup=0
        export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"
        export UBSAN_OPTIONS=print_stacktrace=1
        cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINFOLD_SANITIZE=address >/dev/null
        cmake --build build-asan -j 2
        ctest --test-dir build-asan --output-on-failure -j 2 -E '^(end_to_end|wayland_end_to_end|practice_table|debian_package)$' "$@"
        ;;
    thread)
        echo "== the suite under ThreadSanitizer (build-tsan)"
        # Also for the build, which lists each test program's tests by running it.
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp"
        cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINFOLD_SANITIZE=thread >/dev/null
        cmake --build build-tsan -j 2
        ctest --test-dir build-tsan --output-on-failure -j 2 -E '^(end_to_end|wayland_end_to_end|practice_table|debian_package)$' "$@"
        ;;
    esac
done
