// The baseline file table: exact keys, shared streams, the lookup's
// fallback chain and the script hashes of the real build.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <regex>
#include <string>
#include <vector>

#include "build_config.h"
#include "framework/embedded.h"

namespace tillro {
namespace embedded_test {

// The buffer starts at brotli's upper bound for the input length. The encoder overwrites size with
// the number of bytes it wrote, and the string is cut to that. Without the cut, the zero bytes of
// the tail would be counted as part of the stream.
std::string compress(const std::string& in) {
  std::string out(BrotliEncoderMaxCompressedSize(in.size()), '\0');
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                                    reinterpret_cast<const std::uint8_t*>(in.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A small table made the way the build makes the real one.
class SmallTable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> contents = {"<html>host</html>", "<html>setup</html>", "body{}", "png-bytes"};
    for (const auto& c : contents) {
      std::string z = compress(c);
      // The offset is the blob's size before this stream is appended, so the push has to come
      // before the insert. The first stream starts at 0 and the second at the compressed length of
      // the first. The last number is the length before compression.
      streams_.push_back({blob_.size(), static_cast<std::uint32_t>(z.size()), static_cast<std::uint32_t>(c.size())});
      blob_.insert(blob_.end(), z.begin(), z.end());
    }
    // The number beside each key is an index into streams_, in the order of contents above. Both
    // index pages use 0 and so share one stream. The keys stand in ascending byte order, and
    // files(false) relies on "/index.html" being at position 3.
    entries_ = {{"/app/index.html", 0}, {"/assets/app.css", 2}, {"/brand/tillro/mark.png", 3},
                {"/index.html", 0},     {"/native/setup.html", 1}};
  }
  // With false, the entry for "/index.html" is erased from the fixture itself, not from a copy. A
  // second such call in the same test would take out "/native/setup.html", which has moved up to
  // position 3.
  EmbeddedFiles files(bool with_index = true) {
    if (!with_index) entries_.erase(entries_.begin() + 3);
    return EmbeddedFiles(EmbeddedTable{entries_, streams_, blob_, {}, {}}, "script-src 'self'; style-src 'self'");
  }
  std::vector<unsigned char> blob_;
  std::vector<EmbeddedStream> streams_;
  std::vector<EmbeddedEntry> entries_;
};

TEST_F(SmallTable, LookupFollowsTheFallbackChain) {
  auto f = files();
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/", "<html>host</html>"},
      {"", "<html>host</html>"},
      {"/native/setup.html", "<html>setup</html>"},
      {"/native/setup", "<html>setup</html>"},      // ".html" comes before the host page
      {"/brand/tillro/", "<html>host</html>"},      // a folder without index page
      {"/pos/sales", "<html>host</html>"},          // a client route
      {"/assets/app.css", "body{}"},
      {"/assets/missing.js", "<html>host</html>"},  // the baseline answers every path
      {"/native%2Fsetup", "<html>setup</html>"},    // decoded before the keys are tried
      {"/app/", "<html>host</html>"},
  };
  // The answer for "/app/" has the same bytes as the host page whichever key it came from, since
  // both keys point to stream 0.
  for (const auto& c : cases) {
    auto r = f.lookup(c.path);
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.error();
    EXPECT_EQ(r->bytes, c.expected) << c.path;
  }
}

TEST_F(SmallTable, KeysAreExactAndSharedStreamsGiveEqualBytes) {
  auto f = files();
  EXPECT_EQ(f.get("/app/index.html"), f.get("/index.html"));
  // get takes a key literally: a missing leading slash or another letter case finds nothing. The
  // fallbacks belong to lookup alone.
  EXPECT_FALSE(f.get("native/setup.html").has_value());
  EXPECT_FALSE(f.get("/Native/setup.html").has_value());
  EXPECT_EQ(f.get("/native/setup.html").value_or(""), "<html>setup</html>");
}

// "/app/index.html" is still in the table here, so the test also shows that lookup does not take
// it as a substitute for the host page.
TEST_F(SmallTable, WithoutHostPageAnUnknownPathIsNotFound) {
  auto f = files(false);
  auto r = f.lookup("/nowhere");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("nowhere"), std::string::npos);
}

TEST_F(SmallTable, HtmlGetsNoncesAndDerivedPolicyOthersDoNot) {
  auto f = files();
  auto html = f.lookup("/native/setup.html");
  ASSERT_TRUE(html.ok());
  ASSERT_TRUE(html->policy.has_value());
  EXPECT_EQ(html->mime_type, "text/html");
  // The nonce is added after the sources that files() passed in, once for scripts and once for
  // styles. The search ends at the prefix because the test does not know the nonce's value.
  EXPECT_NE(html->policy->find("script-src 'self' 'nonce-"), std::string::npos);
  EXPECT_NE(html->policy->find("style-src 'self' 'nonce-"), std::string::npos);
  auto css = f.lookup("/assets/app.css");
  ASSERT_TRUE(css.ok());
  EXPECT_FALSE(css->policy.has_value());
  EXPECT_EQ(css->mime_type, "text/css");
}

// The encoded length macro counts the closing zero byte, so b64 can be appended as a C string.
std::string sha256_b64(const std::string& text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char b64[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("sha256-") + b64;
}

// The real baseline, generated from the web build.
TEST(Baseline, HostPagesShareOneStreamAndEveryKeyDecompresses) {
  const auto& f = baseline_files();
  ASSERT_TRUE(f.contains("/index.html"));
  ASSERT_TRUE(f.contains("/app/index.html"));
  EXPECT_EQ(f.get("/index.html"), f.get("/app/index.html"));
  EXPECT_LT(f.stream_count(), f.size());
  EXPECT_TRUE(f.get("/native/setup.html").has_value());
}

TEST(Baseline, SetupPageHashesAreTheGlobalListThenItsTwoInlineScripts) {
  const auto& f = baseline_files();
  auto html = f.get("/native/setup.html");
  ASSERT_TRUE(html.has_value());
  std::vector<std::string> inline_scripts;
  // Group 1 holds the attributes and group 2 the script text. The lazy match ends at the first
  // closing tag, so two scripts are not joined into one, and [\s\S] is used because a dot does not
  // match line breaks.
  std::regex script(R"(<script\b([^>]*)>([\s\S]*?)</script\s*>)", std::regex::icase);
  for (auto it = std::sregex_iterator(html->begin(), html->end(), script); it != std::sregex_iterator(); ++it)
    if ((*it)[1].str().find("src") == std::string::npos) inline_scripts.push_back((*it)[2].str());
  ASSERT_EQ(inline_scripts.size(), 2u);

  auto hashes = f.csp_hashes("/native/setup.html");
  // This path yields the global list with nothing of a page's own added, which gives the index
  // where the setup page's hashes begin.
  auto global = f.csp_hashes("/assets/none.html");
  ASSERT_EQ(hashes.size(), global.size() + 2);
  // The page's own hashes follow the global ones in document order. With 5 global entries, the two
  // scripts would be at 5 and 6.
  EXPECT_EQ(hashes[global.size()], sha256_b64(inline_scripts[0]));
  EXPECT_EQ(hashes[global.size() + 1], sha256_b64(inline_scripts[1]));
  // One global entry per script file: the build's scripts and both service workers.
  std::size_t scripts = 0;
  for (const char* sw : {"/sw.js", "/app/sw.js"}) scripts += f.contains(sw) ? 1 : 0;
  EXPECT_GE(global.size(), scripts + 1);
  for (const auto& h : hashes) {
    EXPECT_EQ(h.rfind("sha256-", 0), 0u);
    // A digest of 32 bytes becomes 44 base64 characters, the last of them one "=" of padding,
    // after the 7 characters of "sha256-".
    EXPECT_EQ(h.size(), 7u + 44u);
    EXPECT_EQ(h.back(), '=');
  }
  EXPECT_TRUE(f.csp_hashes("/index.html").size() == global.size());
}

}  // namespace embedded_test
}  // namespace tillro
