#pragma once
// What a release's signature vouches for beyond the bytes: the release it is
// for. The signed trusted comment names the version and the file, as
// `version:<v>` and `file:<name>` among fields separated by tabs or blanks
// (other fields, such as `timestamp:`, are ignored). Without this binding a
// feed could offer any version and serve an older build signed with the
// same key.
#include <optional>
#include <string>
#include <string_view>

#include "framework/result.h"
#include "native_update/feed.h"
#include "native_update/minisign.h"

namespace tillro::native_update {

struct SignedNames {
  std::optional<std::string> version;
  std::optional<std::string> file;
};

// The `version:` and `file:` fields of a trusted comment; a field given
// twice is refused, since either could be meant.
Result<SignedNames> parse_signed_names(std::string_view trusted_comment);

// The file a download address offers: its last path segment, percent-decoded.
Result<std::string> offered_file_name(std::string_view url);

// Checks a signature whose trusted comment has been verified: it must name
// the offered release's version and file, and that version must be newer
// than `running`. The error text says which of these failed.
Status check_signed_release(const minisign::Signature& sig, const Release& offered, std::string_view running);

}  // namespace tillro::native_update
