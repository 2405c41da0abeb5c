#pragma once
// The release feed: a JSON document naming the newest release (`version`,
// optional `notes` and `pub_date`) and, per platform, its download `url` and
// minisign `signature`, either in a `platforms` object or at the top level.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/result.h"
#include "native_update/version.h"

namespace tillro::native_update {

// The platform entries this shell reads, the more specific one first.
inline constexpr std::string_view kPlatformKeys[] = {"linux-x86_64-appimage", "linux-x86_64"};

// A date and time with its offset, as the feed gives it (RFC 3339).
struct DateTime {
  std::int64_t year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint32_t nanosecond = 0;
  int offset_seconds = 0;
};

Result<DateTime> parse_rfc3339(std::string_view text);
// "2026-03-04 9:05:00.0 +00:00:00"
std::string display_date(const DateTime& t);

struct Release {
  std::string version_text;
  Version version;
  std::optional<std::string> notes;
  std::optional<DateTime> pub_date;
  std::string url;
  std::string signature;  // the signature file's text
};

Result<Release> parse_feed(std::string_view body);

}  // namespace tillro::native_update
