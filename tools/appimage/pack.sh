#!/usr/bin/env bash
# pack.sh APPDIR RUNTIME OUT
# Makes the AppImage OUT: the runtime program RUNTIME followed by a squashfs
# image of the folder APPDIR (which must hold an executable AppRun).
#
# Compression: zstd, level 15, in blocks of 128 KiB. Measured on an AppDir of
# the shell with its libraries (281 MB, bench/appimage_runtime.sh): zstd makes
# 100 MB and starts in about 1.2 s mounted and 1.5 s extracted (0.46 s from
# the plain folder); xz is 15% smaller (85 MB) but its decompression makes
# the starts 7-10 times slower (10-14 s); gzip is 10% larger and slower to
# extract. Blocks of 128 KiB start the mounted app 1.5 times faster than
# 1 MiB blocks (a page read decompresses less) for 8% more size; level 19
# gains 1% for three times the packing time.
#
# PACK_COMPRESSION overrides the choice (gzip, xz, zstd, lz4), for measuring.
# PACK_ZSTD_LEVEL sets zstd's level (1-22): the test suite packs its images
# at 3, ten times faster for 13% more size; the format and what is packed
# are the same, and the image users download keeps 15.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 APPDIR RUNTIME OUT" >&2
  exit 2
fi
appdir=$1 runtime=$2 out=$3

[ -d "$appdir" ] || { echo "pack.sh: $appdir is not a folder" >&2; exit 1; }
[ -f "$appdir/AppRun" ] && [ -x "$appdir/AppRun" ] || { echo "pack.sh: $appdir has no executable AppRun" >&2; exit 1; }
[ -f "$runtime" ] || { echo "pack.sh: no runtime at $runtime" >&2; exit 1; }
command -v mksquashfs >/dev/null || { echo "pack.sh: mksquashfs is missing (apt-get install squashfs-tools)" >&2; exit 1; }

compression=${PACK_COMPRESSION:-zstd}
zstd_level=${PACK_ZSTD_LEVEL:-15}
[[ "$zstd_level" =~ ^[0-9]+$ ]] && [ "$zstd_level" -ge 1 ] && [ "$zstd_level" -le 22 ] ||
  { echo "pack.sh: PACK_ZSTD_LEVEL must be a number from 1 to 22, not '$zstd_level'" >&2; exit 1; }
case "$compression" in
  zstd) comp_args=(-comp zstd -Xcompression-level "$zstd_level") ;;
  xz) comp_args=(-comp xz) ;;
  gzip) comp_args=(-comp gzip -Xcompression-level 9) ;;
  lz4) comp_args=(-comp lz4 -Xhc) ;;
  *) echo "pack.sh: unknown compression $compression" >&2; exit 1 ;;
esac

out_dir=$(dirname -- "$out")
mkdir -p -- "$out_dir"
# Built beside OUT and renamed over it, so OUT is never a partial file.
tmp_image=$(mktemp "$out_dir/.pack-image.XXXXXX")
tmp_out=$(mktemp "$out_dir/.pack-out.XXXXXX")
trap 'rm -f -- "$tmp_image" "$tmp_out"' EXIT

# Owned by root, no extended attributes and fixed times: the same AppDir makes
# the same image on any machine.
mksquashfs "$appdir" "$tmp_image" -noappend -quiet -no-progress -all-root -no-xattrs \
  -b 128K "${comp_args[@]}" -mkfs-time 0 -all-time 0 >/dev/null

cat -- "$runtime" "$tmp_image" > "$tmp_out"
# The type-2 AppImage mark, "AI" and the type 2, in the padding of the ELF
# identification (bytes 8 to 10), which the kernel ignores; the self-update
# takes no file without it.
printf 'AI\002' | dd of="$tmp_out" bs=1 seek=8 conv=notrunc status=none
chmod 0755 -- "$tmp_out"
mv -f -- "$tmp_out" "$out"
