#!/usr/bin/env bash
# Runs one command under its own virtual X server and session bus, with a
# fresh temporary HOME and data folders, so window tests never touch the
# user's files or each other's.
set -euo pipefail
home=$(mktemp -d /tmp/tillro-home.XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/.run" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export LANG="${LANG:-C.UTF-8}" NO_AT_BRIDGE=1 WEBKIT_DISABLE_COMPOSITING_MODE=1 LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$@"
