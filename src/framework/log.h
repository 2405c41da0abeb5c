#pragma once
// Info and warning records with the module path as target. Nothing is
// written unless TILLRO_LOG is set in the environment; records never carry
// secrets, so enabling them is always safe.
#include <string_view>

namespace tillro::log {

void info(std::string_view target, std::string_view message);
void warn(std::string_view target, std::string_view message);

}  // namespace tillro::log
