#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (C++ and the practice table's).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# The end-to-end test drives Chromium through playwright-core (npm).
if [ ! -d tests/e2e/node_modules ] || [ tests/e2e/package-lock.json -nt tests/e2e/node_modules ]; then
    npm ci --prefix tests/e2e --no-audit --no-fund --loglevel=error
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 2
ctest --test-dir build --output-on-failure -j 2 "$@"
