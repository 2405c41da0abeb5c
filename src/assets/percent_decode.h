#pragma once
// Lossy decoding of URI paths: the scheme server and the baseline lookup both
// turn a percent-encoded path into text, replacing any byte sequence that is
// not UTF-8 with U+FFFD, so a request can never smuggle raw bytes into a path.
#include <string>
#include <string_view>

namespace tillro::assets {

// Replaces every "%XX" (two hexadecimal digits, either case) by its byte; a
// "%" not followed by two hexadecimal digits stays as it is. The bytes are
// then read as UTF-8 with `utf8_lossy`.
std::string percent_decode_lossy(std::string_view text);

// The bytes as UTF-8, each maximal invalid subpart replaced by one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tillro::assets
