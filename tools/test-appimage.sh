#!/usr/bin/env bash
# tools/test-appimage.sh [REPORT_JSON [BUILD_DIR]]
# The AppImage as users get it: this tree's own version (build/Tillro-Linux.AppImage)
# and the next patch version, both packed from the shell build in BUILD_DIR
# (build/shell): the newer one is the same program built as the next version
# (tests/appimage/CMakeLists.txt). Runs tests/appimage against the two copies
# under a display of their own with a fresh home folder. The stand-in takes
# the local profile's fixed port, in turn with the window tests.
set -euo pipefail
report=${1:-build/test-reports/vitest-appimage.json}
build_dir=${2:-build/shell}
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Nothing to do after make test; run alone, this builds what is missing.
[ -f "$build_dir/CMakeCache.txt" ] || make -s configure BUILD_DIR="$build_dir"
cmake --build "$build_dir" -j"$(nproc)" --target tillro appimage_runtime tillro_next_version appimage_runtime_next_version stand_in_scripts
version=$(cat "$build_dir/version.txt")
next=$(cat "$build_dir/next-version/version.txt")

out="$root/build/appimage-test"
rm -rf "$out" && mkdir -p "$out"
# make test has just packed this tree's image (TILLRO_APPIMAGE_BUILT) from the
# same build folder, in the folder TILLRO_APPDIR_BUILT: it is not packed a
# second time. The next version is that folder with its own shell and version.
built=${TILLRO_APPIMAGE_BUILT:-}
base=${TILLRO_APPDIR_BUILT:-}
if [ -n "$built" ] && [ -f "$built" ] && [ -n "$base" ] && [ -x "$base/usr/bin/tillro" ]; then
  cp "$built" "$out/Tillro-$version.AppImage"
else
  echo "-- packing the AppImage as $version"
  base="$out/AppDir"
  make -s pack-appimage FROM="$build_dir" APPIMAGE_DIR="$base" APPIMAGE="$out/Tillro-$version.AppImage"
fi
echo "-- packing the AppImage as $next"
make -s pack-appimage FROM="$build_dir/next-version" APPIMAGE_DIR="$out/AppDir-next" BASE_APPDIR="$base" \
  APPIMAGE="$out/Tillro-$next.AppImage"
rm -rf "$out/AppDir" "$out/AppDir-next"

export TILLRO_APPIMAGE_OLD="$out/Tillro-$version.AppImage" TILLRO_APPIMAGE_OLD_VERSION="$version"
export TILLRO_APPIMAGE_NEW="$out/Tillro-$next.AppImage" TILLRO_APPIMAGE_NEW_VERSION="$next"
port=$(cat build/local/port)
# The window tests' lock of that port on this network (tests/shell/support/peer_process.cpp).
net=$(stat -L -c %i /proc/self/ns/net)
flock "/tmp/tillro-stand-in-$port-net$net.lock" tools/with-display.sh \
  npx vitest run --config vitest.appimage.config.ts --reporter=default --reporter=json --outputFile.json="$report"
