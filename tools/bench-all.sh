#!/usr/bin/env bash
# Runs every benchmark; each prints its own ratios against a baseline
# measured in the same run.
set -euo pipefail
build_dir="${1:-build/shell}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
status=0
if [ -x "$build_dir/bench/shell_bench" ]; then
  echo "== shell benchmarks"
  "$build_dir/bench/shell_bench" --benchmark_counters_tabular=true || status=1
fi
if [ -x "$build_dir/appimage-runtime" ] && command -v mksquashfs >/dev/null; then
  echo "== AppImage runtime: start and size by compression"
  bench/appimage_runtime.sh "$build_dir" || status=1
fi
for b in bench/web/*.bench.ts; do
  [ -e "$b" ] || continue
  echo "== $b"
  npx tsx "$b" || status=1
done
exit $status
