/*
 * Turns version text into a Version and ranks two of them. parse_version cuts from the right,
 * build metadata first, then pre-release, then core, and checks each piece; compare relies on
 * those checks, so a Version filled in by hand must keep the same rules.
 */
#include "native_update/version.h"

#include <algorithm>
#include <charconv>

namespace tillro::native_update {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Empty pieces are kept, so "1..2" gives "1", "", "2" and empty text gives one empty piece, which
// the callers then refuse.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto dot = s.find('.');
    parts.push_back(s.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    s.remove_prefix(dot + 1);
  }
}

// Accepts "0" but not "01"; a value beyond 64 bits fails in from_chars instead of wrapping.
bool numeric(std::string_view s, std::uint64_t& out) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  auto bad = [&] { return err("invalid semantic version \"" + std::string(text) + "\""); };
  Version v;
  std::string_view rest = text;
  // Build metadata goes first because it may hold a '-': "1.0.0+a-b" has no pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    auto build = rest.substr(plus + 1);
    for (auto id : split_dots(build))
      if (!identifier_chars(id)) return bad();
    v.build = std::string(build);
    rest = rest.substr(0, plus);
  }
  // Only the first '-' separates: "1.0.0-a-b" has the single identifier "a-b".
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    for (auto id : split_dots(rest.substr(dash + 1))) {
      if (!identifier_chars(id)) return bad();
      if (all_digits(id) && id.size() > 1 && id[0] == '0') return bad();
      v.pre.emplace_back(id);
    }
    rest = rest.substr(0, dash);
  }
  auto core = split_dots(rest);
  if (core.size() != 3 || !numeric(core[0], v.major) || !numeric(core[1], v.minor) || !numeric(core[2], v.patch))
    return bad();
  return v;
}

int compare(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? 1 : -1;
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const auto &x = a.pre[i], &y = b.pre[i];
    bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      // Numeric identifiers compare by value; leading zeros are refused, so
      // a longer one is larger.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      // At equal length, text order is numeric order, so numbers too long for 64 bits still rank
      // correctly.
      if (int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
    } else if (xn != yn) {
      // A numeric identifier ranks below one with letters: "1.0.0-9" is below "1.0.0-a".
      return xn ? -1 : 1;
    } else if (int c = x.compare(y); c != 0) {
      return c < 0 ? -1 : 1;
    }
  }
  // All shared identifiers are equal here, so "1.0.0-a" ranks below "1.0.0-a.1".
  if (a.pre.size() != b.pre.size()) return a.pre.size() < b.pre.size() ? -1 : 1;
  return 0;
}

}  // namespace tillro::native_update
