#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (C++ and the practice table's).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 2
ctest --test-dir build --output-on-failure -j 2 "$@"
