#!/usr/bin/env bash
# Assembles the AppImage's folder (the AppDir) from the built shell and this
# Debian machine's packages:
#
#   build-appdir.sh SHELL_BINARY APPDIR VERSION [BASE_APPDIR]
#
# BASE_APPDIR: an AppDir this script made from the same tree on this machine.
# Its files are linked rather than gathered again, and only what goes with
# the shell and its version (the shell itself, the metainfo) is written anew:
# the test suite makes its newer release this way.
#
# The AppDir holds the shell, WebKitGTK's helper processes and injected
# bundle, bubblewrap and xdg-dbus-proxy for WebKit's web-process sandbox,
# glib-networking (TLS), the image loaders, GTK's input and print modules,
# GStreamer's plugins (camera, audio, video), GSettings schemas, an emoji
# font, and every shared library all of these load, except what
# tools/appimage/excludelist leaves to the host. AppRun (tools/appimage/AppRun)
# points each of them at the image at start.
#
# How WebKit finds its pieces inside the image: libwebkit2gtk has its helper
# folder, /usr/bin/bwrap and /usr/bin/xdg-dbus-proxy compiled in as absolute
# paths and takes no setting for them in a distribution build. The bundled copy
# has each rewritten to a relative path of the same length ("/usr/" becomes
# "././"), and AppRun starts the shell with the working folder APPDIR/usr, so
# they name the image's copies wherever the image is mounted. The same working
# folder makes the relative module paths of the loader caches written here
# resolve inside the image.
#
# xdg-dbus-proxy is the odd one: WebKit starts it inside a bubblewrap sandbox
# of its own and binds its path from the host's root onto the same path in
# that sandbox, where the path is then run from the working folder. Its
# relative path "./././././././/dev/null" is /dev/null from the host's root
# (always there, bound onto itself harmlessly) and usr/dev/null in the image,
# where the proxy is; AppRun puts usr/dev on the library path, which WebKit
# mounts into its sandboxes, so the proxy's sandbox sees it.
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 SHELL_BINARY APPDIR VERSION [BASE_APPDIR]" >&2
  exit 2
fi
shell_binary="$1"
appdir="$2"
version="$3"
base="${4:-}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

multiarch=x86_64-linux-gnu
syslib="/usr/lib/$multiarch"
lib="$appdir/usr/lib/$multiarch"
webkit_dir="$syslib/webkit2gtk-4.1"

die() { echo "build-appdir: $*" >&2; exit 1; }
[ -x "$shell_binary" ] || die "no shell binary at $shell_binary"
[ -d "$webkit_dir" ] || die "WebKitGTK 4.1 is not installed ($webkit_dir)"

# --- What stays on the host ---------------------------------------------------
mapfile -t excluded < <(awk '$1 == "lib" { print $2 }' "$here/excludelist")
is_excluded() {
  local name="$1" pattern
  for pattern in "${excluded[@]}"; do
    # shellcheck disable=SC2254 # the entries are glob patterns
    case "$name" in $pattern) return 0 ;; esac
  done
  return 1
}

# The release's version and date, checked as software centres read them.
write_metainfo() {
  local metainfo="$appdir/usr/share/metainfo/africa.tillro.desktop.metainfo.xml" release_date
  install -d "$appdir/usr/share/metainfo"
  release_date="$(git -C "$root" log -1 --format=%cs 2>/dev/null || date -u +%Y-%m-%d)"
  rm -f "$metainfo"
  sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$release_date/" "$here/africa.tillro.desktop.metainfo.xml.in" >"$metainfo"
  if command -v appstreamcli >/dev/null; then appstreamcli validate --no-net --pedantic --explain "$metainfo" >/dev/null ||
    { appstreamcli validate --no-net --pedantic --explain "$metainfo"; die "the metainfo file is not valid"; }; fi
}

rm -rf "$appdir"
if [ -n "$base" ]; then
  [ -f "$base/AppRun" ] && [ -x "$base/usr/bin/tillro" ] || die "$base is not an AppDir made by this script"
  cp -al "$base" "$appdir" 2>/dev/null || { rm -rf "$appdir" && cp -a "$base" "$appdir"; }
  # A linked file shares its content with the base's: each is removed before
  # it is written.
  rm -f "$appdir/usr/bin/tillro"
  strip --strip-debug -o "$appdir/usr/bin/tillro" "$shell_binary"
  write_metainfo
  echo "AppDir ready: $appdir (from $base)"
  exit 0
fi
mkdir -p "$appdir/usr/bin" "$lib" "$appdir/etc/fonts"

# --- Shared libraries ---------------------------------------------------------
# Every ELF file put into the image is listed here; its libraries are then
# copied in one pass. ldd resolves the full closure (libraries of libraries)
# against this machine, as the host's loader will against the image.
elves=()
add_elf() { elves+=("$@"); }

copy_libraries() {
  local elf name arrow path rest missing=0
  declare -A seen=()
  for elf in "${elves[@]}"; do
    # Lines read "libfoo.so.1 => /usr/lib/.../libfoo.so.1 (0x...)".
    while read -r name arrow path rest; do
      [ "$arrow" = "=>" ] || continue
      case "$path" in
        not)
          echo "build-appdir: $elf needs $name which is not installed" >&2
          missing=1
          ;;
        /*)
          [ -n "${seen[$name]:-}" ] && continue
          seen[$name]=1
          is_excluded "$name" && continue
          # Under its soname, resolving the package's symlink chain.
          [ -e "$lib/$name" ] || install -m 0644 "$(readlink -f "$path")" "$lib/$name"
          ;;
      esac
    done < <(env -u LD_LIBRARY_PATH ldd "$elf")
  done
  [ "$missing" -eq 0 ] || die "libraries are missing"
}

# --- The shell ----------------------------------------------------------------
# Debugging symbols stay in the build folder; the image carries the code.
strip --strip-debug -o "$appdir/usr/bin/tillro" "$shell_binary"
add_elf "$appdir/usr/bin/tillro"

# --- WebKitGTK ----------------------------------------------------------------
# The helper processes and the injected bundle, at the same place under
# usr/lib as on Debian, so that the patched relative paths find them.
mkdir -p "$lib/webkit2gtk-4.1/injected-bundle"
for helper in WebKitWebProcess WebKitNetworkProcess WebKitGPUProcess; do
  [ -e "$webkit_dir/$helper" ] || continue
  install -m 0755 "$webkit_dir/$helper" "$lib/webkit2gtk-4.1/$helper"
  add_elf "$lib/webkit2gtk-4.1/$helper"
done
for bundle in "$webkit_dir"/injected-bundle/*.so; do
  install -m 0644 "$bundle" "$lib/webkit2gtk-4.1/injected-bundle/"
  add_elf "$lib/webkit2gtk-4.1/injected-bundle/$(basename "$bundle")"
done

# The web-process sandbox: WebKit runs bubblewrap and xdg-dbus-proxy by their
# compiled-in paths, patched below to the image's copies.
bwrap="$(command -v bwrap)" || die "bwrap is not installed (Debian package bubblewrap)"
install -m 0755 "$bwrap" "$appdir/usr/bin/bwrap"
add_elf "$appdir/usr/bin/bwrap"
proxy="$(command -v xdg-dbus-proxy)" || die "xdg-dbus-proxy is not installed (Debian package xdg-dbus-proxy)"
install -D -m 0755 "$proxy" "$appdir/usr/dev/null"
add_elf "$appdir/usr/dev/null"

# --- GIO modules: TLS and settings --------------------------------------------
# glib-networking's GnuTLS backend gives the network process TLS; the GNOME
# proxy module follows the desktop's proxy settings; dconf reads and keeps
# the desktop's settings. (libproxy's module is left out: it loads plugins of
# its own from a compiled-in host folder.) AppRun sets GIO_MODULE_DIR, which
# replaces the host's module folder.
mkdir -p "$lib/gio/modules"
for module in libgiognutls.so libgiognomeproxy.so libdconfsettings.so; do
  [ -e "$syslib/gio/modules/$module" ] || die "missing GIO module $module (Debian packages glib-networking, dconf-gsettings-backend)"
  install -m 0644 "$syslib/gio/modules/$module" "$lib/gio/modules/"
  add_elf "$lib/gio/modules/$module"
done
gio-querymodules "$lib/gio/modules"

# --- Image loaders ------------------------------------------------------------
pixbuf_dir="gdk-pixbuf-2.0/2.10.0"
mkdir -p "$lib/$pixbuf_dir/loaders"
for loader in "$syslib/$pixbuf_dir"/loaders/*.so; do
  install -m 0644 "$loader" "$lib/$pixbuf_dir/loaders/"
  add_elf "$lib/$pixbuf_dir/loaders/$(basename "$loader")"
done

# --- GTK modules: input methods and printing ----------------------------------
# AppRun sets GTK_PATH to the image's gtk-3.0 folder, which GTK searches before
# its compiled-in one.
gtk_dir="gtk-3.0/3.0.0"
for kind in immodules printbackends; do
  mkdir -p "$lib/$gtk_dir/$kind"
  for module in "$syslib/$gtk_dir/$kind"/*.so; do
    install -m 0644 "$module" "$lib/$gtk_dir/$kind/"
    add_elf "$lib/$gtk_dir/$kind/$(basename "$module")"
  done
done

# --- GStreamer: the camera, audio and video -----------------------------------
# WebKit plays media and opens the camera through GStreamer. Every plugin of
# the base set, and of the good set those WebKit's pipelines use.
gst_dir="$syslib/gstreamer-1.0"
mkdir -p "$lib/gstreamer-1.0" "$lib/gstreamer1.0/gstreamer-1.0"
gst_good=(autodetect audiofx audioparsers deinterlace interleave isomp4 jpeg matroska png pulseaudio
  rtp rtpmanager udp video4linux2 videobox videocrop videofilter videomixer vpx wavparse flac speex)
gst_plugins=()
while IFS= read -r plugin; do gst_plugins+=("$plugin"); done < <(dpkg -L gstreamer1.0-plugins-base | grep "^$gst_dir/libgst.*\.so$")
for name in "${gst_good[@]}"; do gst_plugins+=("$gst_dir/libgst$name.so"); done
for plugin in "${gst_plugins[@]}"; do
  [ -e "$plugin" ] || die "missing GStreamer plugin $plugin"
  install -m 0644 "$plugin" "$lib/gstreamer-1.0/"
  add_elf "$lib/gstreamer-1.0/$(basename "$plugin")"
done
install -m 0755 "$syslib/gstreamer1.0/gstreamer-1.0/gst-plugin-scanner" "$lib/gstreamer1.0/gstreamer-1.0/"
add_elf "$lib/gstreamer1.0/gstreamer-1.0/gst-plugin-scanner"

copy_libraries

# --- Compiled-in paths --------------------------------------------------------
# Rewrites each absolute path in a copied library to a relative one of the
# same length, and fails if the library no longer holds it (a new WebKit may
# have moved it).
patch_paths() {
  local file="$1"
  shift
  local from to
  while [ $# -gt 0 ]; do
    from="$1" to="$2"
    shift 2
    [ "${#from}" -eq "${#to}" ] || die "patch of $from: replacement length differs"
    grep -qaF "$from" "$file" || die "$(basename "$file") does not contain $from"
    FROM="$from" TO="$to" perl -0777 -pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/g' "$file"
    if grep -qaF "$from" "$file"; then die "$from is still in $(basename "$file")"; fi
  done
}
patch_paths "$lib/libwebkit2gtk-4.1.so.0" \
  "$syslib/webkit2gtk-4.1" "././/lib/$multiarch/webkit2gtk-4.1" \
  "/usr/bin/bwrap" "././/bin/bwrap" \
  "/usr/bin/xdg-dbus-proxy" "./././././././/dev/null"

# --- Loader caches, relative to APPDIR/usr --------------------------------------
# Both caches name each module by path; written relative, they resolve
# against AppRun's working folder (APPDIR/usr) wherever the image is mounted.
(
  cd "$appdir/usr"
  GDK_PIXBUF_MODULEDIR="lib/$multiarch/$pixbuf_dir/loaders" \
    "$syslib/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders" >"lib/$multiarch/$pixbuf_dir/loaders.cache"
  # This one writes absolute paths whatever it is given: made relative here.
  "$syslib/libgtk-3-0/gtk-query-immodules-3.0" lib/$multiarch/$gtk_dir/immodules/*.so |
    sed "s|\"$PWD/lib/|\"lib/|" >"lib/$multiarch/$gtk_dir/immodules.cache"
)
for cache in "$lib/$pixbuf_dir/loaders.cache" "$lib/$gtk_dir/immodules.cache"; do
  grep -q '^"lib/' "$cache" || die "$(basename "$cache") names no module"
  if grep -qF "$appdir" "$cache"; then die "$(basename "$cache") holds a build path"; fi
done

# --- GSettings schemas ----------------------------------------------------------
# GTK's own and the desktop's (interface, proxy) that GTK and the GIO modules read.
schemas="$appdir/usr/share/glib-2.0/schemas"
mkdir -p "$schemas"
dpkg -L libgtk-3-common gsettings-desktop-schemas | grep '^/usr/share/glib-2.0/schemas/.*\.xml$' | xargs -I{} install -m 0644 {} "$schemas/"
glib-compile-schemas --strict "$schemas"

# --- Fonts --------------------------------------------------------------------
# An emoji font, so that texts carrying emoji never show empty boxes. The host's
# fontconfig reads AppRun's FONTCONFIG_FILE: the host's configuration first,
# then the image's fonts folder, named relative to the configuration file.
emoji="/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
[ -e "$emoji" ] || die "missing $emoji (Debian package fonts-noto-color-emoji)"
install -D -m 0644 "$emoji" "$appdir/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
cat >"$appdir/etc/fonts/fonts.conf" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir prefix="relative">../../usr/share/fonts</dir>
  <alias binding="same">
    <family>emoji</family>
    <prefer><family>Noto Color Emoji</family></prefer>
  </alias>
</fontconfig>
EOF

# --- Desktop file, icons, metainfo, AppRun ------------------------------------
install -m 0755 "$here/AppRun" "$appdir/AppRun"
install -D -m 0644 "$here/tillro.desktop" "$appdir/usr/share/applications/tillro.desktop"
install -m 0644 "$here/tillro.desktop" "$appdir/tillro.desktop"
install -D -m 0644 "$root/icons/32x32.png" "$appdir/usr/share/icons/hicolor/32x32/apps/tillro.png"
install -D -m 0644 "$root/icons/128x128.png" "$appdir/usr/share/icons/hicolor/128x128/apps/tillro.png"
install -D -m 0644 "$root/icons/128x128@2x.png" "$appdir/usr/share/icons/hicolor/256x256/apps/tillro.png"
install -m 0644 "$root/icons/128x128@2x.png" "$appdir/tillro.png"
ln -s tillro.png "$appdir/.DirIcon"
write_metainfo
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$appdir/tillro.desktop"; fi
echo "AppDir ready: $appdir ($(du -sh "$appdir" | cut -f1))"
