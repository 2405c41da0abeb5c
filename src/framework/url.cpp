/*
 * Turns raw request paths and URIs into text the shell can compare and serve. Percent-decoding
 * works on bytes and passes its result through the UTF-8 repair, so callers receive valid UTF-8.
 * The content type is found by taking the path's extension and searching a sorted table, while
 * origins come from GLib's URI parser. The functions share no mutable state.
 */
#include "framework/url.h"

#include <algorithm>
#include <array>
#include <utility>

#include "framework/owned.h"

namespace tillro {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool in(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two more characters after the "%", so "100%" and "%4" pass through unchanged. Decoding
    // is a single pass: "%2541" becomes "%41", not "A", because the produced "%" is not read
    // again.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return utf8_lossy(bytes);
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < n) {
    unsigned char b = at(i);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // Length of the sequence and the allowed range of its second byte; the
    // remaining continuation bytes are always 0x80..0xBF.
    std::size_t len = 0;
    // The narrowed ranges below shut out encodings UTF-8 forbids: overlong forms after E0 and F0,
    // surrogates after ED, and values above U+10FFFF after F4.
    unsigned char lo = 0x80, hi = 0xBF;
    if (in(b, 0xC2, 0xDF)) {
      len = 2;
    } else if (b == 0xE0) {
      len = 3, lo = 0xA0;
    } else if (in(b, 0xE1, 0xEC) || in(b, 0xEE, 0xEF)) {
      len = 3;
    } else if (b == 0xED) {
      len = 3, hi = 0x9F;
    } else if (b == 0xF0) {
      len = 4, lo = 0x90;
    } else if (in(b, 0xF1, 0xF3)) {
      len = 4;
    } else if (b == 0xF4) {
      len = 4, hi = 0x8F;
    }
    // No sequence starts with this byte: it is a stray continuation byte, C0, C1, or F5 and above.
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t k = 1;
    for (; k < len; ++k) {
      if (i + k >= n) break;
      unsigned char c = at(i + k);
      bool ok = k == 1 ? in(c, lo, hi) : in(c, 0x80, 0xBF);
      if (!ok) break;
    }
    if (k == len) {
      out.append(bytes.substr(i, len));
    } else {
      out += kReplacement;  // the maximal valid prefix becomes one replacement
    }
    // `k` counts the accepted bytes and is at least 1, so the loop advances. For E2 82 41, `k`
    // stops at 2: one replacement is written and 41 is read next as "A".
    i += k;
  }
  return out;
}


namespace {
// Keep the entries sorted by extension, in lower case, and the size equal to their number: the
// binary search in content_type_for depends on it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 34> kContentTypes{{
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"gif", "image/gif"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"mjs", "text/javascript"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"weba", "audio/webm"},
    {"webm", "video/webm"},
    {"webmanifest", "application/manifest+json"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xml", "text/xml"},
    {"zip", "application/zip"},
}};
}  // namespace

std::optional<std::string_view> path_extension(std::string_view path) {
  std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  // The last dot of ".." is at index 1, so the test for a leading dot would miss it.
  if (name == "..") return std::nullopt;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  // A view into `path`, valid only as long as that text. "a/b.tar.gz" gives "gz", and "a/b." gives
  // an empty extension, not nullopt.
  return name.substr(dot + 1);
}

std::string_view content_type_for(std::string_view path) {
  auto ext = path_extension(path);
  if (!ext) return "text/html";
  std::string lower(*ext);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  auto it = std::lower_bound(kContentTypes.begin(), kContentTypes.end(), lower,
                             [](const auto& entry, const std::string& key) { return entry.first < key; });
  // lower_bound gives the first entry not less than the key, so equality must still be checked:
  // "jpe" lands on "jpeg".
  if (it != kContentTypes.end() && it->first == lower) return it->second;
  return "application/octet-stream";
}

std::string origin_of(const char* uri) {
  if (!uri) return {};
  UriPtr parsed(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
  if (!parsed) return {};
  const char* scheme = g_uri_get_scheme(parsed.get());
  const char* host = g_uri_get_host(parsed.get());
  if (!scheme || !host || !*host) return {};
  std::string out = std::string(scheme) + "://" + host;
  // GLib reports -1 when the URI names no port. User info, path and query are dropped.
  if (int port = g_uri_get_port(parsed.get()); port > 0) out += ":" + std::to_string(port);
  return out;
}

}  // namespace tillro
