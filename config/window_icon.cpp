/*
 * Hands out a pointer to the icon pixels in config::kWindowIconRgba.
 */
#include "config/window_icon.h"
#include "framework/config.h"

namespace tillro {

const unsigned char* window_icon_rgba() { return config::kWindowIconRgba; }

}  // namespace tillro
