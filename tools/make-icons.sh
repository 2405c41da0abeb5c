#!/usr/bin/env bash
# Draws every icon and brand picture of the product from simple geometry and
# writes them where the build picks them up:
#   icons/                    bundle icons of the shell (PNG, ICNS, ICO)
#   config/window_icon.h      the 32x32 window icon as raw RGBA bytes
#   web/public/               favicons, app icons, brand folders, social image
# The results are committed; run this again only when the artwork changes.
# Needs ImageMagick 6 (`convert`) with PNG and JPEG support, DejaVu fonts, node.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# The real ImageMagick, not a wrapper that may sit earlier in PATH.
IM="${CONVERT:-/usr/bin/convert}"
BOLD="${FONT_BOLD:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}"
BOOK="${FONT_BOOK:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}"
pub="$root/web/public"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Brand colours.
NAVY=#061a3a NAVY_DARK=#031027 NAVY_LIGHT=#0d2b5e AMBER=#f5a623 BLUE=#5b8def

# Everything is drawn on a 2048 canvas (4x the 512 design grid) and scaled
# down, which gives smooth edges at every size.
S=2048

# Small 8-bit PNGs without time stamps, so that re-running changes no bytes.
PNG_OPTS=(-strip -depth 8 -define png:exclude-chunks=date,time -define png:compression-level=9)

# --- Glyphs: the picture on a transparent canvas ---------------------------
# Tillro: an amber "T" (the till's display bar over its column) with a blue
# key dot.
"$IM" -size ${S}x${S} xc:none -stroke none \
  -fill "$AMBER" -draw "roundrectangle 448,472 1600,760 144,144" \
                 -draw "roundrectangle 880,600 1168,1592 144,144" \
  -fill "$BLUE"  -draw "circle 1408,1432 1408,1552" \
  "$work/glyph-tillro.png"

# Kemvar: a lime "K" built from a bar and two arms.
"$IM" -size ${S}x${S} xc:none -stroke none -fill '#a3e635' \
  -draw "roundrectangle 520,448 808,1600 144,144" \
  -draw "polygon 808,1000 1296,448 1600,448 1048,1064 808,1300" \
  -draw "polygon 1000,1000 1240,900 1600,1600 1296,1600" \
  "$work/glyph-kemvar.png"

# Orvanta: an orbit ring with a satellite.
"$IM" -size ${S}x${S} xc:none -fill none -stroke '#f0abfc' -strokewidth 200 \
  -draw "circle 1024,1024 1024,480" \
  -stroke none -fill '#fde68a' -draw "circle 1480,620 1480,780" \
  "$work/glyph-orvanta.png"

# --- Tiles: background shapes ---------------------------------------------
# gradient_square <top> <bottom> <out>
gradient_square() { "$IM" -size ${S}x${S} "gradient:$1-$2" "$3"; }
# rounded <in> <radius> <out>: clip to a rounded square (transparent corners)
rounded() {
  "$IM" "$1" -alpha set \( -size ${S}x${S} xc:none -fill white -draw "roundrectangle 0,0 $((S-1)),$((S-1)) $2,$2" \) \
    -compose DstIn -composite "$3"
}
# circle_clip <in> <out>
circle_clip() {
  "$IM" "$1" -alpha set \( -size ${S}x${S} xc:none -fill white -draw "circle 1024,1024 1024,0" \) \
    -compose DstIn -composite "$2"
}
# place <tile> <glyph> <percent> <out>: the glyph scaled to percent, centred
place() {
  "$IM" "$1" \( "$2" -resize "$3%" \) -gravity center -compose over -composite "$4"
}

tiles() { # tiles <name> <top colour> <bottom colour>
  local n="$1"
  gradient_square "$2" "$3" "$work/$n-square.png"
  place "$work/$n-square.png" "$work/glyph-$n.png" 100 "$work/$n-full.png"      # full-bleed
  place "$work/$n-square.png" "$work/glyph-$n.png" 76 "$work/$n-maskable.png"   # inside the safe zone
  rounded "$work/$n-full.png" 448 "$work/$n-icon.png"                           # rounded tile
}
tiles tillro "$NAVY_LIGHT" "$NAVY_DARK"
tiles kemvar '#14532d' '#052e16'
tiles orvanta '#4c1d95' '#1e0a3c'

# Generic icons: the tillro glyph on a flat navy tile (no brand gradient).
"$IM" -size ${S}x${S} "xc:$NAVY" "$work/generic-square.png"
place "$work/generic-square.png" "$work/glyph-tillro.png" 100 "$work/generic-full.png"
place "$work/generic-square.png" "$work/glyph-tillro.png" 76 "$work/generic-maskable.png"
rounded "$work/generic-full.png" 448 "$work/generic-icon.png"
circle_clip "$work/generic-full.png" "$work/generic-round.png"

# resize <in> <size> <out>
resize() {
  mkdir -p "$(dirname "$3")"
  local sharpen=()
  # Small sizes lose their edges to the filter; give them back a little.
  [ "$2" -le 48 ] && sharpen=(-unsharp 0x0.6+0.8+0.01)
  "$IM" "$1" -filter Lanczos -resize "$2x$2" "${sharpen[@]}" "${PNG_OPTS[@]}" "PNG32:$3"
}

# --- Shell bundle icons ----------------------------------------------------
mkdir -p "$root/icons" "$root/config"
resize "$work/tillro-icon.png" 32 "$root/icons/32x32.png"
resize "$work/tillro-icon.png" 128 "$root/icons/128x128.png"
resize "$work/tillro-icon.png" 256 "$root/icons/128x128@2x.png"
resize "$work/tillro-icon.png" 512 "$work/icns-512.png"
resize "$work/tillro-icon.png" 64 "$work/icns-64.png"
resize "$work/tillro-icon.png" 16 "$work/icns-16.png"
"$IM" "$work/tillro-icon.png" -filter Lanczos -define icon:auto-resize=256,128,64,48,32,16 "$root/icons/icon.ico"

# ICNS is a list of typed PNG entries behind an 8-byte header; ImageMagick 6
# cannot write it, so it is packed here.
node - "$root/icons/icon.icns" \
  icp4="$work/icns-16.png" icp5="$root/icons/32x32.png" ic12="$work/icns-64.png" \
  ic07="$root/icons/128x128.png" ic08="$root/icons/128x128@2x.png" ic09="$work/icns-512.png" <<'EOF'
const fs = require('node:fs')
const [out, ...entries] = process.argv.slice(2)
const parts = entries.map((e) => {
  const [type, file] = e.split('=')
  const data = fs.readFileSync(file)
  const head = Buffer.alloc(8)
  head.write(type, 0, 'latin1')
  head.writeUInt32BE(data.length + 8, 4)
  return Buffer.concat([head, data])
})
const body = Buffer.concat(parts)
const head = Buffer.alloc(8)
head.write('icns', 0, 'latin1')
head.writeUInt32BE(body.length + 8, 4)
fs.writeFileSync(out, Buffer.concat([head, body]))
EOF

# Window icon: the 32x32 PNG's pixels as straight (non-premultiplied) RGBA.
"$IM" "$root/icons/32x32.png" -depth 8 rgba:- | node -e '
const chunks = []
process.stdin.on("data", (c) => chunks.push(c))
process.stdin.on("end", () => {
  const px = Buffer.concat(chunks)
  if (px.length !== 4096) throw new Error(`expected 4096 bytes, got ${px.length}`)
  const rows = []
  for (let i = 0; i < px.length; i += 16)
    rows.push("    " + [...px.subarray(i, i + 16)].map((b) => "0x" + b.toString(16).padStart(2, "0")).join(", ") + ",")
  process.stdout.write(`#pragma once
// Generated by tools/make-icons.sh from icons/32x32.png; do not edit.
// 32x32 pixels, row-major from the top left, 8-bit RGBA, not premultiplied.
namespace tillro::config {
inline constexpr unsigned char kWindowIconRgba[4096] = {
${rows.join("\n")}
};
}  // namespace tillro::config
`)
})' > "$root/config/window_icon.h"

# --- Generic web icons -----------------------------------------------------
resize "$work/generic-round.png" 512 "$pub/fav.png"
resize "$work/generic-icon.png" 16 "$pub/icons/favicon-16.png"
resize "$work/generic-icon.png" 32 "$pub/icons/favicon-32.png"
resize "$work/generic-full.png" 180 "$pub/icons/apple-touch-icon.png"
resize "$work/generic-icon.png" 192 "$pub/icons/icon-192.png"
resize "$work/generic-icon.png" 512 "$pub/icons/icon-512.png"
resize "$work/generic-maskable.png" 192 "$pub/icons/maskable-192.png"
resize "$work/generic-maskable.png" 512 "$pub/icons/maskable-512.png"

# --- Brand folders ---------------------------------------------------------
brand_icons() { # brand_icons <name>
  local n="$1" d="$pub/brand/$1"
  mkdir -p "$d"
  resize "$work/$n-icon.png" 16 "$d/favicon-16.png"
  resize "$work/$n-icon.png" 32 "$d/favicon-32.png"
  resize "$work/$n-full.png" 180 "$d/apple-touch-icon.png"
  resize "$work/$n-icon.png" 192 "$d/icon-192.png"
  resize "$work/$n-icon.png" 512 "$d/icon-512.png"
  resize "$work/$n-maskable.png" 512 "$d/maskable-512.png"
}
brand_icons tillro
brand_icons kemvar
brand_icons orvanta
resize "$work/tillro-icon.png" 48 "$pub/brand/tillro/icon-48.png"
# The mark is shown in rounded frames of its own, so it is a full square.
resize "$work/tillro-full.png" 192 "$pub/brand/tillro/mark.png"
# Orvanta ships one picture for both purposes: the ring sits well inside the
# safe zone already.
cp "$pub/brand/orvanta/icon-512.png" "$pub/brand/orvanta/maskable-512.png"

# Vector marks, the same geometry on the 512 grid.
cat > "$pub/brand/tillro/mark.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" role="img" aria-label="Tillro">
  <defs><linearGradient id="t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="$NAVY_LIGHT"/><stop offset="1" stop-color="$NAVY_DARK"/></linearGradient></defs>
  <rect width="512" height="512" rx="112" fill="url(#t)"/>
  <rect x="112" y="118" width="288" height="72" rx="36" fill="$AMBER"/>
  <rect x="220" y="150" width="72" height="248" rx="36" fill="$AMBER"/>
  <circle cx="352" cy="358" r="30" fill="$BLUE"/>
</svg>
EOF
cat > "$pub/brand/kemvar/mark.svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" role="img" aria-label="Kemvar">
  <defs><linearGradient id="k" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#14532d"/><stop offset="1" stop-color="#052e16"/></linearGradient></defs>
  <rect width="512" height="512" rx="112" fill="url(#k)"/>
  <g fill="#a3e635">
    <rect x="130" y="112" width="72" height="288" rx="36"/>
    <polygon points="202,250 324,112 400,112 262,266 202,325"/>
    <polygon points="250,250 310,225 400,400 324,400"/>
  </g>
</svg>
EOF
cat > "$pub/brand/orvanta/mark.svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" role="img" aria-label="Orvanta">
  <defs><linearGradient id="o" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#4c1d95"/><stop offset="1" stop-color="#1e0a3c"/></linearGradient></defs>
  <rect width="512" height="512" rx="112" fill="url(#o)"/>
  <circle cx="256" cy="256" r="136" fill="none" stroke="#f0abfc" stroke-width="50"/>
  <circle cx="370" cy="155" r="40" fill="#fde68a"/>
</svg>
EOF

# Sign-in background: deep navy with soft light and a faint receipt grid.
cat > "$pub/brand/tillro/login-bg.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1600 1000" preserveAspectRatio="xMidYMid slice">
  <defs>
    <linearGradient id="bg" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="$NAVY"/><stop offset="1" stop-color="$NAVY_DARK"/></linearGradient>
    <radialGradient id="amber" cx="0.85" cy="0.1" r="0.55"><stop offset="0" stop-color="$AMBER" stop-opacity="0.28"/><stop offset="1" stop-color="$AMBER" stop-opacity="0"/></radialGradient>
    <radialGradient id="blue" cx="0.1" cy="0.95" r="0.6"><stop offset="0" stop-color="$BLUE" stop-opacity="0.30"/><stop offset="1" stop-color="$BLUE" stop-opacity="0"/></radialGradient>
    <pattern id="grid" width="48" height="48" patternUnits="userSpaceOnUse"><path d="M48 0H0V48" fill="none" stroke="#ffffff" stroke-opacity="0.045" stroke-width="1"/></pattern>
  </defs>
  <rect width="1600" height="1000" fill="url(#bg)"/>
  <rect width="1600" height="1000" fill="url(#grid)"/>
  <rect width="1600" height="1000" fill="url(#amber)"/>
  <rect width="1600" height="1000" fill="url(#blue)"/>
  <g fill="none" stroke="$AMBER" stroke-opacity="0.18" stroke-width="2">
    <circle cx="1320" cy="760" r="180"/><circle cx="1320" cy="760" r="260"/><circle cx="1320" cy="760" r="340"/>
  </g>
</svg>
EOF

# Social preview images (1200x630).
og_image() { # og_image <brand> <top> <bottom> <title> <subtitle> <accent> <out>
  "$IM" -size 1200x630 "gradient:$2-$3" \
    \( "$pub/brand/$1/icon-512.png" -resize 220x220 \) -gravity west -geometry +110+0 -compose over -composite \
    -gravity northwest -font "$BOLD" -pointsize 92 -fill white -annotate +380+200 "$4" \
    -font "$BOOK" -pointsize 38 -fill "$6" -annotate +384+330 "$5" \
    -strip -sampling-factor 4:2:0 -quality 82 "$7"
}
og_image tillro "$NAVY" "$NAVY_DARK" "Tillro" "Business Suite for Kenya" "$AMBER" "$pub/brand/tillro/og-image.jpg"
og_image kemvar '#14532d' '#052e16' "Kemvar" "Run every branch from one place" '#a3e635' "$pub/brand/kemvar/og-image.jpg"

# Identical files would be stored once by the shell's file table, which
# expects exactly two shared pairs; say so loudly if the artwork collides.
dups="$(cd "$pub" && find . -type f \( -name '*.png' -o -name '*.jpg' -o -name '*.svg' \) -exec sha256sum {} + \
  | sort | awk '{ if ($1 == prev) print prevf " = " $2; prev = $1; prevf = $2 }')"
if [ "$dups" != "./brand/orvanta/icon-512.png = ./brand/orvanta/maskable-512.png" ] && \
   [ "$dups" != "./brand/orvanta/maskable-512.png = ./brand/orvanta/icon-512.png" ]; then
  echo "unexpected identical pictures:" >&2
  echo "$dups" >&2
  exit 1
fi
echo "icons written"
