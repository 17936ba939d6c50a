#!/usr/bin/env bash
# Installs what is missing, builds in release mode and starts twinfold-aide with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-release" -j 2 --target twinfold-aide >/dev/null
exec "$root/build-release/app/twinfold-aide" "$@"
