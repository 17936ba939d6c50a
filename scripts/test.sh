#!/usr/bin/env bash
# Installs what is missing (deps.sh's lists for running, the tests and the package), builds everything
# and runs every test (C++ and the practice table's), then builds the program and its tests again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the C++ tests once more (ctest labels unit
# and x11, see tests/CMakeLists.txt). The end-to-end tests (label browser) spend their time in the
# browser, which no sanitizer watches, and the checks of scripts, documents and the package (label
# script) run none of our C++ worth watching; they run in the plain pass only, but for the end-to-end
# tests labelled sanitized, the only ones to drive some of the program's paths. The builds use every
# core (nproc); the tests run two at a time.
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
./scripts/kde-pieces.sh
# The end-to-end test drives Chromium through playwright-core (npm).
if [ ! -d tests/e2e/node_modules ] || [ tests/e2e/package-lock.json -nt tests/e2e/node_modules ]; then
    npm ci --prefix tests/e2e --no-audit --no-fund --loglevel=error
fi

# What a sanitizer sees: the tests that run our C++ in-process or against a private X server.
sanitized_labels='^(unit|x11|sanitized)$'

# Set for the sanitizer build too, which lists each test program's tests by running it. libxkbcommon-x11
# (under Qt on X11) hands strndup a name that is not NUL-terminated within its length, which ASan's
# strndup check takes for an overflow; that check is left out.
address_options() {
    export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1:intercept_strndup=0
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"
    export UBSAN_OPTIONS=print_stacktrace=1
}
build_address() {
    address_options
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINFOLD_SANITIZE=address \
        -DTWINFOLD_UNITY_TESTS=ON >/dev/null
    cmake --build build-asan -j "$(nproc)"
}

# When both passes run, the sanitizer build starts as soon as the plain one is done and runs at the
# lowest priority beside the plain tests: the end-to-end tests mostly wait on the game's pace, and
# that build fills the idle processor time without taking it from them.
address_build_pid=""
address_build_log=""
stop_address_build() {
    if [ -n "$address_build_pid" ]; then
        kill -- "-$address_build_pid" 2>/dev/null || true
        wait "$address_build_pid" 2>/dev/null || true
    fi
    if [ -n "$address_build_log" ]; then
        rm -f "$address_build_log"
    fi
}
trap stop_address_build EXIT

for run in "${runs[@]}"; do
    case "$run" in
    plain)
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINFOLD_UNITY_TESTS=ON >/dev/null
        cmake --build build -j "$(nproc)"
        if [ "${#runs[@]}" -gt 1 ]; then
            address_build_log=$(mktemp)
            # A process group of its own, so that a failed plain pass can stop the whole build.
            setsid nice -n 19 bash -c "$(declare -f address_options build_address); build_address" \
                >"$address_build_log" 2>&1 &
            address_build_pid=$!
        fi
        ctest --test-dir build --output-on-failure -j 2 "$@"
        ;;
    address)
        echo "== the suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)"
        if [ -n "$address_build_pid" ]; then
            status=0
            wait "$address_build_pid" || status=$?
            address_build_pid=""
            cat "$address_build_log"
            if [ "$status" -ne 0 ]; then
                echo "test.sh: the sanitizer build failed" >&2
                exit "$status"
            fi
            address_options
        else
            build_address
        fi
        ctest --test-dir build-asan --output-on-failure -j 2 -L "$sanitized_labels" "$@"
        ;;
    thread)
        echo "== the suite under ThreadSanitizer (build-tsan)"
        # Also for the build, which lists each test program's tests by running it.
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp"
        cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINFOLD_SANITIZE=thread \
            -DTWINFOLD_UNITY_TESTS=ON >/dev/null
        cmake --build build-tsan -j "$(nproc)"
        ctest --test-dir build-tsan --output-on-failure -j 2 -L "$sanitized_labels" "$@"
        ;;
    esac
done
