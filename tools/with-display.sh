#!/usr/bin/env bash
# Runs one command under its own virtual X server and session bus, with a
# fresh temporary HOME and data folders, so window tests never touch the
# user's files or each other's; any number of these can start side by side.
set -euo pipefail
home=$(mktemp -d /tmp/tillro-home.XXXXXX)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/.run" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export LANG="${LANG:-C.UTF-8}" NO_AT_BRIDGE=1 WEBKIT_DISABLE_COMPOSITING_MODE=1 LIBGL_ALWAYS_SOFTWARE=1

# Each server takes a number through the X lock file (/tmp/.X<n>-lock),
# which every network namespace shares. Xvfb's own pick (-displayfd without
# a number) only tries its sockets, and in a namespace of its own (the window
# tests make one each) every number looks free: side by side, all would take
# :0 and overwrite each other's socket file (the one a sandboxed web process
# connects through) and compiled keymap.
fifo="$home/.display"
display=""
first=$((10 + RANDOM % 500))
for ((n = first; n < first + 200; n++)); do
  rm -f "$fifo" && mkfifo "$fifo"
  Xvfb ":$n" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" 2>"$home/.xvfb.log" &
  xvfb_pid=$!
  if read -r -t 30 display <"$fifo"; then break; fi
  display=""
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  grep -q "already active" "$home/.xvfb.log" || { echo "Xvfb did not start:" >&2; cat "$home/.xvfb.log" >&2; exit 1; }
done
[ -n "$display" ] || { echo "Xvfb found no free display number" >&2; exit 1; }
export DISPLAY=":$display"
dbus-run-session -- "$@"
