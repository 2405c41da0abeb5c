/*
 * Binds a signature to one release by comparing the names in its trusted comment with what the
 * feed offers. check_signed_release reads the version and file from the comment, requires the
 * version to be newer than the running one and equal to the offered one, then compares the file
 * with the last segment of the download address. It does no cryptography, so the comment must have
 * been verified before the call.
 */
#include "native_update/signed_release.h"

namespace tillro::native_update {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Result<SignedNames> parse_signed_names(std::string_view comment) {
  SignedNames names;
  while (!comment.empty()) {
    if (blank(comment.front())) {
      comment.remove_prefix(1);
      continue;
    }
    std::size_t end = 0;
    while (end < comment.size() && !blank(comment[end])) ++end;
    std::string_view field = comment.substr(0, end);
    comment.remove_prefix(end);
    for (auto [key, slot] : {std::pair{std::string_view("version:"), &names.version},
                             std::pair{std::string_view("file:"), &names.file}}) {
      // The prefix has to open the field: "file:a.AppImage" fills the file slot, while "myfile:a"
      // matches neither key and is passed over.
      if (!field.starts_with(key)) continue;
      std::string_view name = key.substr(0, key.size() - 1);
      // A field with nothing after its colon still fills the slot, so a later one counts as a
      // duplicate even then.
      if (*slot) return err("the trusted comment names more than one " + std::string(name));
      *slot = std::string(field.substr(key.size()));
    }
  }
  return names;
}

Result<std::string> offered_file_name(std::string_view url) {
  // The query and fragment go first, since a slash inside them would otherwise be taken for the
  // last path separator.
  url = url.substr(0, url.find_first_of("?#"));
  // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole text is the name.
  std::string_view raw = url.substr(url.rfind('/') + 1);
  std::string name;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      name += raw[i];
      continue;
    }
    // Both digits must lie inside the segment: "%41" gives 4 and 1, thus 65 or "A", while "%4" at
    // the end is refused.
    int hi = i + 2 < raw.size() ? hex_value(raw[i + 1]) : -1;
    int lo = hi >= 0 ? hex_value(raw[i + 2]) : -1;
    if (lo < 0) return err("the download address is not well formed");
    name += static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  if (name.empty()) return err("the download address names no file");
  return name;
}

Status check_signed_release(const minisign::Signature& sig, const Release& offered, std::string_view running_text) {
  auto running = parse_version(running_text);
  if (!running) return err("invalid running version: " + running.error());
  auto names = parse_signed_names(sig.trusted_comment);
  if (!names) return err(names.error());
  if (!names->version || names->version->empty()) return err("the trusted comment names no version");
  const std::string& version_text = *names->version;
  auto version = parse_version(version_text);
  if (!version) return err("the signed version: " + version.error());
  if (compare(*version, *running) <= 0)
    return err("the signed version " + version_text + " is not newer than the running version " +
               std::string(running_text));
  // Compared as text and not by precedence, so a different spelling of an equal version is
  // refused.
  if (version_text != offered.version_text)
    return err("the signed version " + version_text + " is not the offered version " + offered.version_text);
  if (!names->file || names->file->empty()) return err("the trusted comment names no file");
  auto file = offered_file_name(offered.url);
  if (!file) return err(file.error());
  if (*names->file != *file) return err("the signed file " + *names->file + " is not the offered file " + *file);
  return ok_status();
}

}  // namespace tillro::native_update
