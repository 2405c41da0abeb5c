/*
 * Embeds the icon's bytes at build time and serves them as a static view.
 */
#include "desktop_shortcut/desktop_shortcut.h"

namespace tillro::desktop_shortcut {
namespace {

const std::uint8_t kIcon[] = {
#include "desktop_icon.inc"
};

}  // namespace

std::span<const std::uint8_t> icon_png() { return kIcon; }

}  // namespace tillro::desktop_shortcut
