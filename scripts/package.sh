#!/usr/bin/env bash
# Builds the Debian package twinfold-aide_<version>_<arch>.deb.
#   ./scripts/package.sh                      installs what is missing (deps.sh run package), builds the
#                                             package's contents in build-release (Release, no tests,
#                                             with Debian's hardening flags) and packages them
#   ./scripts/package.sh BUILD_DIR [OUT_DIR]  packages a tree already built, into OUT_DIR
#                                             (default BUILD_DIR/package)
# The package holds what `cmake --install` puts under /usr, stripped, without a settings file beside
# the program; dpkg-shlibdeps finds its dependencies. The last line of output is the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -eq 0 ]; then
    ./scripts/deps.sh run package
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    # Without the tests, everything the build makes goes into the package.
    NINJA_STATUS="package.sh: building [%f/%t] " cmake --build build-release -j "$(nproc)" >&2
    build=build-release
else
    build="$1"
fi
build="$(cd "$build" && pwd)"
out="${2:-$build/package}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if [ ! -f "$build/CPackConfig.cmake" ]; then
    echo "package.sh: $build is not a configured build tree" >&2
    exit 2
fi
# cpack keeps its staging tree in _CPack_Packages under the output folder.
(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >cpack.log 2>&1) || {
    cat "$out/cpack.log" >&2
    exit 1
}
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$out/twinfold-aide_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || {
    echo "package.sh: cpack made no $deb" >&2
    exit 1
}
echo "$deb"
