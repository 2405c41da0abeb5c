#pragma once
// URL paths as the shell reads them: lossy percent-decoding, extensions and
// content types.
#include <optional>
#include <string>
#include <string_view>

namespace tillro {

// Replaces every "%XX" (two hexadecimal digits, either case) by its byte; a
// "%" not followed by two hexadecimal digits stays as it is. The bytes are
// then read as UTF-8 with `utf8_lossy`, so a request can never smuggle raw
// bytes into a path.
std::string percent_decode_lossy(std::string_view text);

// The bytes as UTF-8, each maximal invalid subpart replaced by one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The extension of the last path component: the text after its last ".",
// unless that component starts with the "." (or is ".."); nothing when
// there is none.
std::optional<std::string_view> path_extension(std::string_view path);

// The origin ("scheme://host[:port]") of an absolute URI, or empty when it
// has none to give (no scheme, no host, not a URI).
std::string origin_of(const char* uri);

// Content type by extension (the standard table, without parameters):
// unknown extensions give application/octet-stream, no extension text/html.
std::string_view content_type_for(std::string_view path);

}  // namespace tillro
