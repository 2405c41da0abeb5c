#!/usr/bin/env bash
# tools/phase.sh NAME COMMAND...
# Runs COMMAND and adds a line "NAME<TAB>wall<TAB>cpu<TAB>ok|failed" (seconds;
# cpu is the user and system time of everything COMMAND ran) to the phase
# list that tools/test-summary.mjs prints next to the closing line, so a
# change sees where the suite's time goes. The list is TILLRO_TEST_PHASES,
# else build/test-phases.tsv. With TILLRO_PHASE_ALONGSIDE=1 the line is
# marked "alongside": the phase ran beside another, so its wall time is not
# added to the total. Exits with COMMAND's status.
set -uo pipefail
name=$1
shift
root="$(cd "$(dirname "$0")/.." && pwd)"
list=${TILLRO_TEST_PHASES:-$root/build/test-phases.tsv}
mkdir -p "$(dirname "$list")"

start=$(date +%s.%N)
"$@"
status=$?
end=$(date +%s.%N)
# `times` prints this shell's own user and system time, then its children's:
# everything COMMAND started and waited for (date and mkdir above add a few
# milliseconds). It runs in this shell, since a subshell counts no children.
times_file=$(mktemp)
times >"$times_file"
cpu=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); n += p[1] * 60 + p[2] } printf "%.1f", n }' "$times_file")
rm -f "$times_file"
wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$wall" "$cpu" "$([ $status -eq 0 ] && echo ok || echo failed)" \
  "$([ -n "${TILLRO_PHASE_ALONGSIDE:-}" ] && echo alongside)" >>"$list"
exit $status
