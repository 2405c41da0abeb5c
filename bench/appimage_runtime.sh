#!/usr/bin/env bash
# The AppImage runtime: how long the app takes to start from an AppImage,
# mounted and extracted, against the same app started from a plain folder,
# and the AppImage's size, for each compression tools/appimage/pack.sh can use.
#
# The AppDir is build/appimage/AppDir when `make appimage` has made one (or
# $BENCH_APPDIR), else an approximation made here: the shell, the shared
# libraries it loads less what every desktop provides, and WebKit's helper
# programs. The start measured is the shell loading and binding all of its
# libraries up to its display connection (no display is given), which is
# what the image's compression and the runtime add to; the first page load
# after that is the same from any folder.
#
# Then, under a virtual X server, the start to the first page loaded: the
# AppImage (build/Tillro-Linux.AppImage when made, else the lz4 pack of the
# AppDir above), mounted and extracted, against the shell binary of the build
# started the same way, each with a fresh HOME.
#
# usage: bench/appimage_runtime.sh [BUILD_DIR]
set -euo pipefail

# Inner part of the first-page measurement, run under tools/with-display.sh:
# --first-page RUNS NAME COMMAND... prints "NAME <median ms>".
if [ "${1:-}" = --first-page ]; then
  shift
  runs=$1 name=$2
  shift 2
  times=()
  for _ in $(seq "$runs"); do
    home=$(mktemp -d)
    fifo="$home/log"
    mkfifo "$fifo"
    t0=$(date +%s%N)
    HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
      TILLRO_LOG=1 "$@" >/dev/null 2>"$fifo" &
    pid=$!
    loaded=no
    while IFS= read -r line; do
      case "$line" in *"page loaded"*) loaded=yes; break ;; esac
    done <"$fifo"
    t1=$(date +%s%N)
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
    if [ "$loaded" != yes ]; then echo "$name failed"; exit 0; fi
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v n="$name" '{a[NR]=$1} END {printf "%s %.1f\n", n, a[int((NR+1)/2)]/1000}'
  exit 0
fi
build_dir="${1:-build/shell}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
runtime="$build_dir/appimage-runtime"
shell="$build_dir/tillro"
runs=${BENCH_RUNS:-5}
[ -x "$runtime" ] || { echo "no runtime at $runtime (cmake --build $build_dir --target appimage_runtime)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

appdir=${BENCH_APPDIR:-}
if [ -z "$appdir" ] && [ -x build/appimage/AppDir/AppRun ]; then appdir=build/appimage/AppDir; fi
if [ -z "$appdir" ]; then
  [ -x "$shell" ] || { echo "no shell at $shell" >&2; exit 1; }
  appdir="$work/AppDir"
  mkdir -p "$appdir/usr/bin" "$appdir/usr/lib"
  cp "$shell" "$appdir/usr/bin/tillro"
  ldd "$shell" | awk '$3 ~ /^\// {print $3}' | while read -r lib; do
    case "$(basename "$lib")" in
      ld-linux*|libc.so*|libm.so*|libpthread*|libdl.so*|librt*|libresolv*|libGL*|libEGL*|libgbm*|libdrm*|libX*|libxcb*|libwayland*|libfontconfig*|libfreetype*) ;;
      *) cp -L "$lib" "$appdir/usr/lib/" ;;
    esac
  done
  cp -a /usr/lib/x86_64-linux-gnu/webkit2gtk-4.1 "$appdir/usr/lib/"
  cat > "$appdir/AppRun" <<'SH'
#!/bin/sh
export LD_LIBRARY_PATH="$APPDIR/usr/lib"
exec "$APPDIR/usr/bin/tillro" "$@"
SH
  chmod +x "$appdir/AppRun"
fi
appdir=$(cd "$appdir" && pwd)

# No display: the shell stops right after loading. Every symbol is bound at
# load, so each run touches the same pages whatever the app would call.
export LD_BIND_NOW=1
unset DISPLAY WAYLAND_DISPLAY

# Median wall time in milliseconds of $runs runs of the command.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

mounts_here() {
  local probe="$work/probe" mark="$work/probe.out"
  mkdir -p "$probe"
  printf '#!/bin/sh\ngrep -q " $APPDIR fuse" /proc/mounts && echo yes > "%s"\n' "$mark" > "$probe/AppRun"
  chmod +x "$probe/AppRun"
  tools/appimage/pack.sh "$probe" "$runtime" "$work/probe.AppImage"
  "$work/probe.AppImage" >/dev/null 2>&1 || true
  [ -e "$mark" ]
}

plain=$(APPDIR="$appdir" median_ms "$appdir/AppRun")
can_mount=no
if mounts_here; then can_mount=yes; fi
echo "AppDir: $appdir ($(du -sm "$appdir" | cut -f1) MB), median of $runs starts, FUSE mount: $can_mount"
echo "started from the plain folder: ${plain} ms"
printf '%-6s %9s %9s %18s %18s\n' compr size_MB pack_s mounted_ms "extracted_ms"
for comp in ${BENCH_COMPRESSIONS:-lz4 zstd xz gzip}; do
  out="$work/bench-$comp.AppImage"
  t0=$(date +%s%N)
  PACK_COMPRESSION=$comp tools/appimage/pack.sh "$appdir" "$runtime" "$out"
  t1=$(date +%s%N)
  size=$(awk -v b="$(stat -c %s "$out")" 'BEGIN {printf "%.1f", b/1048576}')
  pack_s=$(awk -v n=$(( t1 - t0 )) 'BEGIN {printf "%.1f", n/1e9}')
  mounted="n/a"
  if [ "$can_mount" = yes ]; then
    m=$(median_ms "$out")
    mounted=$(awk -v m="$m" -v p="$plain" 'BEGIN {printf "%.1f (x%.2f)", m, m/p}')
  fi
  e=$(APPIMAGE_EXTRACT_AND_RUN=1 median_ms "$out")
  extracted=$(awk -v m="$e" -v p="$plain" 'BEGIN {printf "%.1f (x%.2f)", m, m/p}')
  printf '%-6s %9s %9s %18s %18s\n' "$comp" "$size" "$pack_s" "$mounted" "$extracted"
  if [ "$comp" = lz4 ]; then mv "$out" "$work/lz4.AppImage"; else rm -f "$out"; fi
done

appimage="$work/lz4.AppImage"
if [ -x build/Tillro-Linux.AppImage ]; then appimage=$(pwd)/build/Tillro-Linux.AppImage; fi
if [ -x "$shell" ] && command -v Xvfb >/dev/null; then
  unset LD_BIND_NOW
  echo "first page loaded under Xvfb, median of $runs starts, fresh HOME each: $appimage against $shell"
  first_page() { tools/with-display.sh "$0" --first-page "$runs" "$@" 2>/dev/null | tail -n 1; }
  base=$(first_page installed "$(cd "$(dirname "$shell")" && pwd)/$(basename "$shell")")
  echo "$base"
  base_ms=${base##* }
  ratio() { awk -v line="$1" -v b="$base_ms" 'BEGIN {n=split(line, f, " "); if (f[n] ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/) printf "%s (x%.2f)\n", line, f[n]/b; else print line}'; }
  if [ "$can_mount" = yes ]; then ratio "$(first_page mounted "$appimage")"; fi
  ratio "$(APPIMAGE_EXTRACT_AND_RUN=1 first_page extracted "$appimage")"
fi
