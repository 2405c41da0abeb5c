#!/usr/bin/env bash
# Runs every suite (type checks, shell units and window tests, web and
# stand-in units, browser tests) even when one fails, then prints each
# phase's time (tools/phase.sh) and one closing line.
set -uo pipefail
build_dir="${1:-build/shell}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
reports="$root/build/test-reports"
rm -rf "$reports" && mkdir -p "$reports"
# make test has already timed its build phases into the same list.
export TILLRO_TEST_PHASES="$root/build/test-phases.tsv"
[ -n "${TILLRO_TEST_PHASES_KEEP:-}" ] || rm -f "$TILLRO_TEST_PHASES"
phase() { "$root/tools/phase.sh" "$@"; }
export TZ=Africa/Nairobi LANG=C.UTF-8 LC_ALL=C.UTF-8

status=0
echo "== shell: units and window tests (ctest)"
phase "shell: ctest" ctest --test-dir "$build_dir" -j"$(nproc)" --output-on-failure --output-junit "$reports/ctest.xml" || status=1

echo "== web and stand-in: unit tests (vitest)"
# One test file per core: Vitest's own default leaves a core to its main
# process, which on two cores halves the pace for little gain.
phase "web and stand-in: units" npx vitest run --maxWorkers="$(nproc)" --reporter=default --reporter=json --outputFile.json="$reports/vitest-unit.json" || status=1

# Vitest strips types, so a type-level assertion (expectTypeOf) or a wrong
# call in a test file only shows up here. Each project counts as one check.
# The checks run alongside the browser tests, which spend most of their time
# waiting on pages and leave the processor idle; on two cores this hides the
# checks' minute. The three run side by side, each on one core; their output
# is printed in order once the browser tests are done.
: >"$reports/typecheck.tsv"
projects=(web/tsconfig.json tests/e2e/tsconfig.json tests/appimage/tsconfig.json)
# Checks the projects given, project i's output and result into
# typecheck-i.log and typecheck-i.log.result under $1 (a program of its own
# for tools/phase.sh to time).
type_checks='dir=$1; shift; i=0
for project in "$@"; do
  { if npx vue-tsc --noEmit -p "$project"; then r=passed; else r=failed; fi; echo $r >"$dir/typecheck-$i.log.result"; } >"$dir/typecheck-$i.log" 2>&1 &
  i=$((i + 1))
done
wait'
TILLRO_PHASE_ALONGSIDE=1 phase "type check: ${#projects[@]} projects, alongside the browser tests" bash -c "$type_checks" type_checks "$reports" "${projects[@]}" &
type_checks_pid=$!

echo "== browser: end-to-end tests (vitest + chromium), with the type check (vue-tsc) alongside"
phase "browser: end-to-end" npx vitest run --config vitest.e2e.config.ts --reporter=default --reporter=json --outputFile.json="$reports/vitest-e2e.json" || status=1

wait "$type_checks_pid"
echo "== web, stand-in and browser tests: type check (vue-tsc)"
for i in "${!projects[@]}"; do
  cat "$reports/typecheck-$i.log"
  result=$(cat "$reports/typecheck-$i.log.result" 2>/dev/null || echo failed)
  printf '%s\t%s\n' "${projects[$i]}" "$result" >>"$reports/typecheck.tsv"
  [ "$result" = passed ] || status=1
  rm -f "$reports/typecheck-$i.log" "$reports/typecheck-$i.log.result"
done

echo "== AppImage: this version and the next packed, self-update and menu entry in the real window (vitest + Xvfb)"
phase "AppImage: newer release, self-update" tools/test-appimage.sh "$reports/vitest-appimage.json" "$build_dir" || status=1

node tools/test-summary.mjs "$reports" "$TILLRO_TEST_PHASES" || status=1
exit $status
