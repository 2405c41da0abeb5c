#!/usr/bin/env bash
# Starts the local stand-in service on the profile's port, opens the app on
# it, and stops the service when the app closes.
set -euo pipefail
app="${1:-build/shell/tillro}"
root="$(cd "$(dirname "$0")/.." && pwd)"
port="$(cat "$root/build/local/port")"
log="$root/build/peer.log"

setsid npx tsx "$root/peer/main.ts" --port "$port" >"$log" 2>&1 &
peer=$!
trap 'kill -- -$peer 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
for _ in $(seq 1 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  if ! kill -0 $peer 2>/dev/null; then echo "the stand-in service did not start:"; cat "$log"; exit 1; fi
  sleep 0.1
done
echo "stand-in service on https://127.0.0.1:$port (log: $log)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running under a virtual X server"
  exec_prefix=(xvfb-run -a -s "-screen 0 1920x1080x24")
else
  exec_prefix=()
fi
"${exec_prefix[@]}" "$app"
