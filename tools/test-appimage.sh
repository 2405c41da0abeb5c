#!/usr/bin/env bash
# tools/test-appimage.sh REPORT_JSON
# The AppImage as users get it: this tree's own version (build/Tillro-Linux.AppImage)
# and the next patch version built from the same tree; runs tests/appimage
# against the two copies under a
# display of their own with a fresh home folder. The stand-in takes the local
# profile's fixed port, in turn with the window tests.
set -euo pipefail
report=${1:-build/test-reports/vitest-appimage.json}
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

version=$(tr -d ' \n' <VERSION)
# X.Y.Z[-pre][+build] -> X.Y.(Z+1): higher than the tree's version either way.
core=${version%%[-+]*}
next="${core%.*}.$(( ${core##*.} + 1 ))"

out="$root/build/appimage-test"
rm -rf "$out" && mkdir -p "$out"
# make test has just built this tree's image (TILLRO_APPIMAGE_BUILT): it is
# copied before the newer one is built in the same folders, so the tree's
# version is not built a second time.
built=${TILLRO_APPIMAGE_BUILT:-}
if [ -n "$built" ] && [ -f "$built" ]; then
  cp "$built" "$out/Tillro-$version.AppImage"
else
  echo "-- building the AppImage as $version"
  make -s appimage
  cp build/Tillro-Linux.AppImage "$out/Tillro-$version.AppImage"
fi
echo "-- building the AppImage as $next"
make -s appimage VERSION="$next" APPIMAGE="$out/Tillro-$next.AppImage"

export TILLRO_APPIMAGE_OLD="$out/Tillro-$version.AppImage" TILLRO_APPIMAGE_OLD_VERSION="$version"
export TILLRO_APPIMAGE_NEW="$out/Tillro-$next.AppImage" TILLRO_APPIMAGE_NEW_VERSION="$next"
port=$(cat build/local/port)
flock "/tmp/tillro-stand-in-$port.lock" tools/with-display.sh \
  npx vitest run --config vitest.appimage.config.ts --reporter=default --reporter=json --outputFile.json="$report"
