#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer (clang, with AddressSanitizer and UndefinedBehaviorSanitizer):
#   ./scripts/fuzz.sh TARGET SECONDS
# TARGET is one of fuzz/CMakeLists.txt's targets. The run starts from the seed corpus in
# fuzz/corpus/TARGET and keeps the inputs it finds in build-fuzz/corpus/TARGET (not in the tree). An
# input that makes the target fail is written to build-fuzz/findings/ and ends the run with status 1;
# once fixed, it goes into fuzz/corpus/TARGET as a reproducer, which every test run replays.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
targets=$(sed -n 's/^twinfold_fuzz_target(\([a-z_0-9]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt")
if [ $# -ne 2 ] || ! grep -qx -- "$1" <<<"$targets" || ! [[ "$2" =~ ^[0-9]+$ ]] || [ "$2" -eq 0 ]; then
    echo "usage: ./scripts/fuzz.sh TARGET SECONDS, with TARGET one of:" $targets >&2
    exit 2
fi
target="$1"
seconds="$2"

"$root/scripts/deps.sh" run fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTWINFOLD_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build-fuzz" -j 2 --target "${target}_fuzzer"

corpus="$root/build-fuzz/corpus/$target"
findings="$root/build-fuzz/findings"
mkdir -p "$corpus" "$findings"
echo "fuzzing $target for $seconds s; new inputs in $corpus, failing ones in $findings"
cd "$root/build-fuzz"
exec "./fuzz/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$findings/" "$corpus" "$root/fuzz/corpus/$target"
