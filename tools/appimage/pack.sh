#!/usr/bin/env bash
# pack.sh APPDIR RUNTIME OUT
# Makes the AppImage OUT: the runtime program RUNTIME followed by a squashfs
# image of the folder APPDIR (which must hold an executable AppRun).
#
# Compression: lz4 (high compression), in blocks of 64 KiB. Mounted, a start
# reads about 127 MB of the image's files (the libraries' pages the app's
# processes fault in) through the runtime, which decompresses each block it
# serves, so the start waits on decompression: measured on the AppDir of
# `make appimage` (291 MB), lz4 decompressed those blocks in 0.07-0.09 s
# where zstd at level 15 in blocks of 128 KiB took 0.37-0.47 s (that image
# 114 MB, this one 150 MB, 31% larger). Blocks of 64 KiB rather than 128 KiB
# decompress a fifth less for the same pages (the kernel asks for 4-128 KiB
# at a time) for 3% more size. xz is the smallest (85 MB) but starts 7-10
# times slower; gzip is larger than zstd and slower to extract.
#
# PACK_COMPRESSION overrides the choice (lz4, zstd, xz, gzip), for measuring;
# PACK_ZSTD_LEVEL sets zstd's level (1-22, 15 unless given). PACK_FAST=1
# packs lz4 at its plain level rather than its high one: the same format
# and reader at a quarter of the packing time, for the tests' images.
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

compression=${PACK_COMPRESSION:-lz4}
zstd_level=${PACK_ZSTD_LEVEL:-15}
[[ "$zstd_level" =~ ^[0-9]+$ ]] && [ "$zstd_level" -ge 1 ] && [ "$zstd_level" -le 22 ] ||
  { echo "pack.sh: PACK_ZSTD_LEVEL must be a number from 1 to 22, not '$zstd_level'" >&2; exit 1; }
case "$compression" in
  zstd) comp_args=(-comp zstd -Xcompression-level "$zstd_level") ;;
  xz) comp_args=(-comp xz) ;;
  gzip) comp_args=(-comp gzip -Xcompression-level 9) ;;
  lz4) if [ "${PACK_FAST:-}" = 1 ]; then comp_args=(-comp lz4); else comp_args=(-comp lz4 -Xhc); fi ;;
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
  -b 64K "${comp_args[@]}" -mkfs-time 0 -all-time 0 >/dev/null

cat -- "$runtime" "$tmp_image" > "$tmp_out"
# The type-2 AppImage mark, "AI" and the type 2, in the padding of the ELF
# identification (bytes 8 to 10), which the kernel ignores; the self-update
# takes no file without it.
printf 'AI\002' | dd of="$tmp_out" bs=1 seek=8 conv=notrunc status=none
chmod 0755 -- "$tmp_out"
mv -f -- "$tmp_out" "$out"
