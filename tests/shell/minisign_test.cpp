// Minisign signatures made by the system's `minisign` at test time, in the
// plain and the pre-hashed form, against one table of good and bad cases.
#include <glib.h>
#include <gtest/gtest.h>

#include <functional>

#include "native_update/minisign.h"
#include "support/minisign_fixture.h"

namespace tillro {
namespace minisign_test {

using testing::MinisignKey;

// Splits at each newline and keeps empty pieces, so a text that ends in a newline yields an empty
// last element. join_lines relies on that to give the final newline back.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  gchar** parts = g_strsplit(text.c_str(), "\n", -1);
  for (gchar** p = parts; *p; ++p) lines.emplace_back(*p);
  g_strfreev(parts);
  return lines;
}

// Puts a newline between elements but none after the last. "a\nb\n" splits into "a", "b" and ""
// and joins to the same text, so a tampered case differs just in the line it edited.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) s += lines[i] + (i + 1 < lines.size() ? "\n" : "");
  return s;
}

std::string b64decode(const std::string& s) {
  gsize n = 0;
  guchar* raw = g_base64_decode(s.c_str(), &n);
  // The length has to come from n, because decoded keys and signatures may contain zero bytes that
  // would end a C string early.
  std::string out(reinterpret_cast<char*>(raw), n);
  g_free(raw);
  return out;
}

std::string b64encode(const std::string& s) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(s.data()), s.size());
  std::string out = b;
  g_free(b);
  return out;
}

// Rewrites the decoded signature line (algorithm, key id, signature).
std::string edit_signature_line(const std::string& sig, const std::function<void(std::string&)>& edit) {
  auto lines = lines_of(sig);
  std::string raw = b64decode(lines[1]);
  edit(raw);
  lines[1] = b64encode(raw);
  return join_lines(lines);
}

// Parses the key, then the signature, then runs the data through the verifier, and returns the
// first failure with its text unchanged. The tables can therefore compare exact messages.
Status check(const std::string& pubkey_base64, const std::string& sig_text, const std::string& data) {
  auto key = minisign::parse_public_key_base64(pubkey_base64);
  if (!key) return err(key.error());
  auto sig = minisign::parse_signature(sig_text);
  if (!sig) return err(sig.error());
  // Fed in uneven pieces, as a download arrives.
  minisign::Verifier v(*key, *sig);
  // The 5023 bytes of the untouched data go in as 717 pieces of 7 and a last one of 4.
  for (std::size_t off = 0; off < data.size(); off += 7)
    v.update({reinterpret_cast<const std::uint8_t*>(data.data()) + off, std::min<std::size_t>(7, data.size() - off)});
  return v.finish();
}

// Holds a reference to the second key, so that key must outlive the call. The original data is
// there for a case that signs it afresh.
struct Ctx {
  const MinisignKey& other;
  bool prehashed;
  std::string original;
};

struct Case {
  const char* name;
  // Changes the signature text or the data before the check.
  std::function<void(std::string& sig, std::string& data, const Ctx& ctx)> tamper;
  const char* error;  // empty: the check passes
};

TEST(Minisign, PlainAndPrehashedSignaturesAgainstGoodAndTamperedInput) {
  MinisignKey key;
  MinisignKey other;
  std::string original = "#!/bin/sh\necho release\n" + std::string(5000, '\x7f');

  // In the decoded signature line, bytes 0 and 1 are the algorithm, 2 to 9 the key id, and the
  // signature starts at 10. Flipping byte 20 thus leaves the id matching and breaks the signature
  // alone.
  const Case cases[] = {
      {"good", [](auto&, auto&, auto&) {}, ""},
      {"flipped data byte", [](auto&, std::string& data, auto&) { data[100] ^= 0x01; },
       "the signature does not match the data"},
      {"one byte more", [](auto&, std::string& data, auto&) { data += '\n'; }, "the signature does not match the data"},
      {"flipped signature byte",
       [](std::string& sig, auto&, auto&) { sig = edit_signature_line(sig, [](std::string& raw) { raw[20] ^= 0x01; }); },
       "the signature does not match the data"},
      {"signed by another key",
       [](std::string& sig, auto&, const Ctx& ctx) { sig = ctx.other.sign(ctx.original, ctx.prehashed); },
       "the signature was made with another key"},
      {"another key's id written in",
       [](std::string& sig, auto&, const Ctx& ctx) {
         // The public key line has the same start, two algorithm bytes and then eight of id, so
         // the same range is cut from it and written over.
         std::string other_id = b64decode(lines_of(ctx.other.public_file())[1]).substr(2, 8);
         sig = edit_signature_line(sig, [&](std::string& raw) { raw.replace(2, 8, other_id); });
       },
       "the signature was made with another key"},
      {"edited trusted comment",
       [](std::string& sig, auto&, auto&) {
         auto lines = lines_of(sig);
         // The data and its signature stay valid here; what fails is the second signature, on the
         // fourth line, which covers the trusted comment.
         lines[2] += "x";
         sig = join_lines(lines);
       },
       "the trusted comment is not signed by the key"},
      {"bad Base64",
       [](std::string& sig, auto&, auto&) {
         auto lines = lines_of(sig);
         lines[1][5] = '*';
         sig = join_lines(lines);
       },
       "invalid signature: invalid Base64"},
      {"Base64 without padding",
       [](std::string& sig, auto&, auto&) {
         auto lines = lines_of(sig);
         // This line encodes 64 bytes, which Base64 ends with "==". Two removals take exactly the
         // padding and leave the encoded bytes complete.
         lines[3].pop_back();
         lines[3].pop_back();
         sig = join_lines(lines);
       },
       "invalid signature: invalid Base64"},
      {"unknown algorithm",
       [](std::string& sig, auto&, auto&) {
         // The replacement has the same length, so the algorithm is the sole thing wrong.
         sig = edit_signature_line(sig, [](std::string& raw) { raw.replace(0, 2, "Ex"); });
       },
       "invalid signature: unsupported algorithm"},
      {"missing trusted comment line",
       [](std::string& sig, auto&, auto&) {
         auto lines = lines_of(sig);
         lines.erase(lines.begin() + 2);
         sig = join_lines(lines);
       },
       "invalid signature: expected four lines"},
  };

  for (bool prehashed : {false, true}) {
    std::string signature = key.sign(original, prehashed, "timestamp:1 file:Tillro.AppImage");
    // "ED" marks the pre-hashed form and "Ed" the plain one. Without this check both rounds could
    // test the same form unnoticed.
    ASSERT_EQ(b64decode(lines_of(signature)[1]).substr(0, 2), prehashed ? "ED" : "Ed");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(prehashed ? "pre-hashed: " : "plain: ") + c.name);
      std::string sig = signature;
      std::string data = original;
      c.tamper(sig, data, Ctx{other, prehashed, original});
      auto result = check(key.public_base64(), sig, data);
      if (std::string(c.error).empty()) {
        EXPECT_TRUE(result.ok()) << result.error();
      } else {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.error);
      }
    }
  }
}

TEST(Minisign, PublicKeyForms) {
  MinisignKey key;
  EXPECT_TRUE(minisign::parse_public_key(key.public_file()).ok());
  EXPECT_TRUE(minisign::parse_public_key_base64(key.public_base64()).ok());
  // The key line alone is a key too.
  EXPECT_TRUE(minisign::parse_public_key(lines_of(key.public_file())[1]).ok());

  // A key decodes to 42 bytes: algorithm 2, id 8, key 32. "Ed12345678" has 10 and fails on length;
  // "Xx" plus 40 has the right length and so reaches the algorithm check.
  struct Bad {
    std::string text;
    const char* error;
  } bad[] = {
      {"", "invalid public key: expected one key line"},
      {"untrusted comment: x\nRWQ*\n", "invalid public key: invalid Base64"},
      {"untrusted comment: x\n" + b64encode("Ed12345678") + "\n", "invalid public key: wrong length"},
      {"untrusted comment: x\n" + b64encode("Xx" + std::string(40, 'a')) + "\n",
       "invalid public key: unsupported algorithm"},
  };
  for (const auto& b : bad) {
    auto parsed = minisign::parse_public_key(b.text);
    ASSERT_FALSE(parsed.ok()) << b.text;
    EXPECT_EQ(parsed.error(), b.error);
  }
  EXPECT_EQ(minisign::parse_public_key_base64("not base64!").error(), "invalid public key: invalid Base64");
}

}  // namespace minisign_test
}  // namespace tillro
