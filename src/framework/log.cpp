/*
 * Writes info and warning records to stderr through one shared function.
 */
#include "framework/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tillro::log {
namespace {

void write(const char* level, std::string_view target, std::string_view message) {
  // Looked up once, at the first record; even an empty value enables.
  static const bool enabled = std::getenv("TILLRO_LOG") != nullptr;
  if (!enabled) return;
  static std::mutex mu;
  std::lock_guard lock(mu);
  // A string_view may lack a terminating null, so the precision bounds it.
  std::fprintf(stderr, "[%s %.*s] %.*s\n", level, static_cast<int>(target.size()), target.data(),
               static_cast<int>(message.size()), message.data());
}

}  // namespace

void info(std::string_view target, std::string_view message) { write("INFO", target, message); }
void warn(std::string_view target, std::string_view message) { write("WARN", target, message); }

}  // namespace tillro::log
