#pragma once
#include <string>
#include <string_view>

namespace tillro {

// Percent-decodes a URI component. Invalid UTF-8 in the result becomes
// U+FFFD, so the text is always valid UTF-8; a malformed escape stays as it
// was written.
std::string percent_decode_lossy(std::string_view text);

// Lower-case extension of the last path component (text after its last ".",
// unless that component starts with the "."), or empty.
std::string_view path_extension(std::string_view path);

// Content type by extension, without parameters: the standard table for the
// files the web client uses; unknown gives application/octet-stream and no
// extension gives text/html.
std::string_view mime_for_path(std::string_view path);

}  // namespace tillro
