/*
 * Serves web files from the table built into the program. A lookup turns the requested path into a
 * key, finds its entry and decompresses the brotli stream. For HTML it also writes fresh nonces
 * into the text and puts the same nonces, with the build's script hashes, into the policy. The
 * table and the base policy are only read, so each call changes nothing but its own copies.
 */
#include "framework/embedded.h"

#include <brotli/decode.h>
#include <sodium.h>

#include <algorithm>

#include "framework/url.h"

namespace tillro {
namespace {

std::string fresh_nonce() {
  unsigned char raw[16];
  randombytes_buf(raw, sizeof raw);
  // 16 bytes become 24 Base64 characters; the length macro also counts the closing NUL, which the
  // return as a string relies on.
  char b64[sodium_base64_ENCODED_LEN(sizeof raw, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, raw, sizeof raw, sodium_base64_VARIANT_ORIGINAL);
  return b64;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // Steps past the inserted text, so a replacement that contained the search text would not be
  // replaced again.
  for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
}

// Adds sources to one directive of a policy whose directives are separated
// by ";".
std::string extend_policy(std::string_view policy, std::string_view directive, const std::vector<std::string>& sources) {
  std::string out;
  std::size_t start = 0;
  // The bound includes the end itself: after a closing ";" one empty part is still read, and the
  // loop then leaves through the break with the ";" kept.
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string part(policy.substr(start, end - start));
    std::size_t lead = part.find_first_not_of(' ');
    std::string_view trimmed = lead == std::string::npos ? std::string_view{} : std::string_view(part).substr(lead);
    // The name must end at a space or at the end of the part, so "script-src" does not match
    // "script-src-elem". Leading spaces are skipped for the comparison but stay in the output.
    if (trimmed.substr(0, directive.size()) == directive &&
        (trimmed.size() == directive.size() || trimmed[directive.size()] == ' ')) {
      for (const auto& s : sources) part += " " + s;
    }
    out += part;
    if (end == policy.size()) break;
    out += ";";
    start = end + 1;
  }
  return out;
}

}  // namespace

// Binary search, which needs the entries sorted by key in byte order; an unsorted table would hide
// files that are there. The pointer refers into the table itself.
const EmbeddedEntry* EmbeddedFiles::find(std::string_view key) const {
  auto it = std::lower_bound(table_.entries.begin(), table_.entries.end(), key,
                             [](const EmbeddedEntry& e, std::string_view k) { return e.key < k; });
  if (it == table_.entries.end() || it->key != key) return nullptr;
  return &*it;
}

bool EmbeddedFiles::contains(std::string_view key) const { return find(key) != nullptr; }

std::optional<std::string> EmbeddedFiles::get(std::string_view key) const {
  const EmbeddedEntry* entry = find(key);
  if (!entry || entry->stream >= table_.streams.size()) return std::nullopt;
  const EmbeddedStream& s = table_.streams[entry->stream];
  if (s.offset + s.compressed_size > table_.blob.size()) return std::nullopt;
  std::string out(s.size, '\0');
  // Holds the room available on the way in and the number of bytes written on the way out. A
  // stream that decodes to fewer bytes than the table states is refused too.
  std::size_t decoded = out.size();
  auto rc = BrotliDecoderDecompress(s.compressed_size, table_.blob.data() + s.offset, &decoded,
                                    reinterpret_cast<std::uint8_t*>(out.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || decoded != s.size) return std::nullopt;
  return out;
}

std::vector<std::string_view> EmbeddedFiles::keys() const {
  std::vector<std::string_view> out;
  for (const auto& e : table_.entries) out.push_back(e.key);
  return out;
}

// The view points into the blob, without a copy. A missing key and a stream outside the blob both
// give an empty view.
std::span<const unsigned char> EmbeddedFiles::stream_bytes(std::string_view key) const {
  const EmbeddedEntry* entry = find(key);
  if (!entry || entry->stream >= table_.streams.size()) return {};
  const EmbeddedStream& s = table_.streams[entry->stream];
  if (s.offset + s.compressed_size > table_.blob.size()) return {};
  return table_.blob.subspan(s.offset, s.compressed_size);
}

std::vector<std::string> EmbeddedFiles::csp_hashes(std::string_view html_key) const {
  std::vector<std::string> out(table_.global_hashes.begin(), table_.global_hashes.end());
  for (const auto& h : table_.html_hashes)
    if (h.key == html_key) out.insert(out.end(), h.hashes.begin(), h.hashes.end());
  return out;
}

Result<EmbeddedAsset> EmbeddedFiles::lookup(std::string_view raw_path) const {
  std::string path = percent_decode_lossy(raw_path);
  // Only one closing slash is dropped: "/" becomes empty and then "index.html", while "/native/"
  // becomes "native".
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  // The first key found wins. For "native/setup" the order is "/native/setup",
  // "/native/setup.html", "/native/setup/index.html", "/index.html", so an unknown path gets the
  // start page, and the search fails only when the table lacks that too.
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
  const EmbeddedEntry* entry = nullptr;
  for (const auto& key : candidates)
    if ((entry = find(key))) break;
  if (!entry) return err("asset not found: " + path);

  auto bytes = get(entry->key);
  if (!bytes) return err("asset not found: " + path);

  EmbeddedAsset asset;
  // The type follows the key that was found, not the path asked for, which may have no extension.
  asset.mime_type = std::string(content_type_for(entry->key));
  if (entry->key.ends_with(".html")) {
    // Made anew for each answer; the text and the policy must carry the same values, or the
    // browser blocks the tags that bear them.
    std::string script_nonce = fresh_nonce();
    std::string style_nonce = fresh_nonce();
    replace_all(*bytes, kScriptNoncePlaceholder, script_nonce);
    replace_all(*bytes, kStyleNoncePlaceholder, style_nonce);
    std::vector<std::string> script_sources{"'nonce-" + script_nonce + "'"};
    // The hashes are stored bare, and a policy needs single quotes around each.
    for (auto& h : csp_hashes(entry->key)) script_sources.push_back("'" + h + "'");
    std::string policy = extend_policy(policy_, "script-src", script_sources);
    // Extends the result of the step before, so both additions end up in one policy.
    asset.policy = extend_policy(policy, "style-src", {"'nonce-" + style_nonce + "'"});
  }
  asset.bytes = std::move(*bytes);
  return asset;
}

}  // namespace tillro
