#!/usr/bin/env bash
# Runs every suite (type checks, shell units and window tests, web and
# stand-in units, browser tests) even when one fails, then prints one
# closing line.
set -uo pipefail
build_dir="${1:-build/shell}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
reports="$root/build/test-reports"
rm -rf "$reports" && mkdir -p "$reports"
export TZ=Africa/Nairobi LANG=C.UTF-8 LC_ALL=C.UTF-8

status=0
# Vitest strips types, so a type-level assertion (expectTypeOf) or a wrong
# call in a test file only shows up here. Each project counts as one check.
echo "== web, stand-in and browser tests: type check (vue-tsc)"
: >"$reports/typecheck.tsv"
for project in web/tsconfig.json tests/e2e/tsconfig.json tests/appimage/tsconfig.json; do
  if npx vue-tsc --noEmit -p "$project"; then
    printf '%s\tpassed\n' "$project" >>"$reports/typecheck.tsv"
  else
    printf '%s\tfailed\n' "$project" >>"$reports/typecheck.tsv"
    status=1
  fi
done

echo "== shell: units and window tests (ctest)"
ctest --test-dir "$build_dir" -j"$(nproc)" --output-on-failure --output-junit "$reports/ctest.xml" || status=1

echo "== web and stand-in: unit tests (vitest)"
npx vitest run --reporter=default --reporter=json --outputFile.json="$reports/vitest-unit.json" || status=1

echo "== browser: end-to-end tests (vitest + chromium)"
npx vitest run --config vitest.e2e.config.ts --reporter=default --reporter=json --outputFile.json="$reports/vitest-e2e.json" || status=1

echo "== AppImage: built twice, self-update and menu entry in the real window (vitest + Xvfb)"
tools/test-appimage.sh "$reports/vitest-appimage.json" || status=1

node tools/test-summary.mjs "$reports" || status=1
exit $status
