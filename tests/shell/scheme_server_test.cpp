// The app URL scheme server: bundle or baseline (never mixed), route
// fallbacks, files only, headers and the exact 404.
#include "assets/scheme_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "assets/asset_store.h"
#include "framework/url.h"
#include "build_config.h"
#include "support/asset_fixtures.h"

namespace tillro::assets {
namespace scheme_server_test {

namespace fs = std::filesystem;
using testing::BaselineTable;
using testing::TempDir;
using testing::write_file;

// The two index pages differ only in their title, so comparing a body is enough to tell which
// source answered.
constexpr const char* kBaseIndex = "<!doctype html><title>baseline</title>";
constexpr const char* kBundleIndex = "<!doctype html><title>bundle</title>";
constexpr const char* kRevalidate = "no-cache, must-revalidate";
constexpr const char* kImmutable = "public, max-age=31536000, immutable";

// Built once on first use and kept until the test program ends, so the reference and the
// EmbeddedFiles taken from it stay valid in every test. Several keys also exist in the bundle with
// other contents, and base-only.js exists just here, which exposes any mixing of the two sources.
const BaselineTable& baseline() {
  static const BaselineTable table({
      {"/index.html", kBaseIndex},
      {"/app/index.html", kBaseIndex},
      {"/native/setup.html", "<!doctype html><title>setup</title>"},
      {"/assets/app.js", "baseline app"},
      {"/assets/base-only.js", "only in the baseline"},
      {"/version.json", R"({"v":"base"})"},
  });
  return table;
}

// Has no index.html at all, so the lookup has no host page to fall back on.
const BaselineTable& baseline_without_index() {
  static const BaselineTable table({{"/assets/app.js", "baseline app"}});
  return table;
}

// Sends one GET through protocol(), with the raw path both inside the URL and as the path field. A
// null store means there is no bundle to consider; the baseline defaults to the shared table.
SchemeResponse get(const AssetStore* store, const std::string& path, const EmbeddedFiles& files = baseline().files()) {
  return protocol(store, files, SchemeRequest{"GET", "tillro://localhost" + path, path});
}

// Demands exactly one header, so a 404 that also carried a cache rule or a content policy would
// fail. The ASSERT leaves just this helper, which also keeps headers[0] from being read when the
// list is empty.
void expect_not_found(const SchemeResponse& r) {
  EXPECT_EQ(r.status, 404);
  ASSERT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.headers[0].first, "Content-Type");
  EXPECT_EQ(r.headers[0].second, "text/plain; charset=utf-8");
  EXPECT_EQ(r.body, "Not found");
  EXPECT_EQ(r.body.size(), 9u);
}

// A store whose active bundle holds a few kinds of entries.
class SchemeServerBundle : public ::testing::Test {
 protected:
  // Lays out the whole folder first and calls init last, because the store has to find active.json
  // and the folder it names when it starts. The dir in the record is relative to web-assets, so
  // "versions/12" is the same folder as bundle_.
  void SetUp() override {
    bundle_ = tmp_.path() / "web-assets" / "versions" / "12";
    write_file(bundle_ / "index.html", kBundleIndex);
    write_file(bundle_ / "assets" / "app.js", "bundle app");
    write_file(bundle_ / "version.json", R"({"v":"12"})");
    write_file(bundle_ / "page.htm", "<p>htm</p>");
    // The explicit length is needed: the data starts with a zero byte, so a plain C string would
    // be empty.
    write_file(bundle_ / "data.bin", std::string("\0\1\2", 3));
    write_file(bundle_ / "LICENSE", "licence text");
    write_file(bundle_ / "a b.txt", "spaced");
    // A real file behind the escaped name. A server that used the request path undecoded would
    // find it and answer 200, where the tests expect a 404.
    write_file(bundle_ / "%2e%2e" / "x.js", "a folder really named %2e%2e");
    write_file(tmp_.path() / "secret.js", "outside the bundle");
    // One link stays inside the bundle and the other leads out of it, so the tests can show that
    // links are refused whatever they point to.
    fs::create_symlink(bundle_ / "assets" / "app.js", bundle_ / "link.js");
    fs::create_symlink(tmp_.path(), bundle_ / "linkdir");
    write_file(tmp_.path() / "web-assets" / "active.json",
               R"({"generation":12,"label":"Gen 12","dir":"versions/12","shellVersion":"1.0.4","previous":null})");
    auto store = AssetStore::init(tmp_.path());
    ASSERT_TRUE(store.ok()) << store.error();
    store_ = *store;
    ASSERT_TRUE(store_->active());
  }

  // Declared before store_, and members are destroyed in reverse order, so the store is released
  // before its folder is deleted.
  TempDir tmp_;
  fs::path bundle_;
  std::shared_ptr<AssetStore> store_;
};

// One request and its expected answer. When body is null the test checks for the exact 404 and
// never reads type or cache.
struct Served {
  const char* path;
  const char* body;         // nullptr: 404
  const char* type;
  const char* cache;
};

// A path without an extension that matches no file gets the bundle's index, while a missing path
// with an extension gets a 404. So "/pos/sales" serves the index but "/assets/missing.js" does
// not. Paths that climb out, pass through a link or contain a zero byte are refused too. Files
// found under /assets/ are cached as immutable; the rest must be revalidated.
TEST_F(SchemeServerBundle, AnswersFromTheBundleAlone) {
  const Served cases[] = {
      {"/", kBundleIndex, "text/html", kRevalidate},
      {"", kBundleIndex, "text/html", kRevalidate},
      {"//index.html", kBundleIndex, "text/html", kRevalidate},
      {"///", kBundleIndex, "text/html", kRevalidate},
      {"/pos/sales", kBundleIndex, "text/html", kRevalidate},  // a route of the web client
      {"/assets", kBundleIndex, "text/html", kRevalidate},     // a folder is not a file
      {"/assets/app.js", "bundle app", "text/javascript", kImmutable},
      {"/assets//app.js", "bundle app", "text/javascript", kImmutable},
      {"/version.json", R"({"v":"12"})", "application/json", kRevalidate},
      {"/page.htm", "<p>htm</p>", "text/html", kRevalidate},
      {"/LICENSE", "licence text", "text/html", kRevalidate},
      {"/a%20b.txt", "spaced", "text/plain", kRevalidate},
      {"/assets/missing.js", nullptr, nullptr, nullptr},
      {"/assets/base-only.js", nullptr, nullptr, nullptr},  // the baseline has it; still 404
      {"/%2e%2e/x.js", nullptr, nullptr, nullptr},
      {"/%2E%2E/%2e%2e/secret.js", nullptr, nullptr, nullptr},
      {"/../secret.js", nullptr, nullptr, nullptr},
      {"/assets/../../secret.js", nullptr, nullptr, nullptr},
      {"/%252e%252e/x.js", nullptr, nullptr, nullptr},  // decoded again below the bundle: climbs out
      {"/link.js", nullptr, nullptr, nullptr},
      {"/linkdir/secret.js", nullptr, nullptr, nullptr},
      {"/index.html%00.png", nullptr, nullptr, nullptr},
      {"/missing.", nullptr, nullptr, nullptr},  // an empty extension is still an extension
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = get(store_.get(), c.path);
    if (!c.body) {
      expect_not_found(r);
      continue;
    }
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, c.body);
    ASSERT_NE(r.header("Content-Type"), nullptr);
    EXPECT_EQ(*r.header("Content-Type"), c.type);
    ASSERT_NE(r.header("Cache-Control"), nullptr);
    EXPECT_EQ(*r.header("Cache-Control"), c.cache);
    // The policy header must be there for HTML and absent for other types; "/LICENSE" gets it as
    // well, since a name without an extension is typed as HTML.
    EXPECT_EQ(r.header("Content-Security-Policy") != nullptr, std::string(c.type) == "text/html");
  }
}

// The body is compared as three bytes including the leading zero, so a server that handled it as a
// C string would fail.
TEST_F(SchemeServerBundle, UnknownExtensionIsOctetStream) {
  auto r = get(store_.get(), "/data.bin");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, std::string("\0\1\2", 3));
  EXPECT_EQ(*r.header("Content-Type"), "application/octet-stream");
}

// Compares position by position, so a change of header order fails as well as a change of value.
// HTML has five headers; a script has the same first four without the policy. Its length is "10"
// because "bundle app" is ten bytes.
TEST_F(SchemeServerBundle, HtmlResponseHeadersInOrder) {
  auto r = get(store_.get(), "/");
  ASSERT_EQ(r.headers.size(), 5u);
  const std::pair<std::string, std::string> expected[] = {
      {"Content-Type", "text/html"},
      {"Content-Length", std::to_string(std::string(kBundleIndex).size())},
      {"Cache-Control", kRevalidate},
      {"X-Content-Type-Options", "nosniff"},
      {"Content-Security-Policy", build::kSchemePolicy},
  };
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(r.headers[i], expected[i]) << i;

  auto js = get(store_.get(), "/assets/app.js");
  ASSERT_EQ(js.headers.size(), 4u);
  EXPECT_EQ(js.headers[1], (std::pair<std::string, std::string>{"Content-Length", "10"}));
  EXPECT_EQ(js.headers[3], (std::pair<std::string, std::string>{"X-Content-Type-Options", "nosniff"}));
}

// The same store object is used before and after set_active, so the switch must work without a
// restart. Bundle 13 holds just an index, so app.js has to be a 404 although bundle 12 and the
// baseline both have one.
TEST_F(SchemeServerBundle, ActivationSwitchesTheNextRequest) {
  write_file(tmp_.path() / "web-assets" / "versions" / "13" / "index.html", "thirteen");
  store_->set_active(ActiveAsset{13, "Gen 13", "versions/13", "1.0.4", std::nullopt});
  EXPECT_EQ(get(store_.get(), "/").body, "thirteen");
  expect_not_found(get(store_.get(), "/assets/app.js"));
}

// Choosing the bundle and serving a file follow different rules. The folder check accepts a linked
// index, so the bundle stays in use, but serving refuses links, so "/" and client routes end in a
// 404 instead of borrowing the baseline page.
TEST_F(SchemeServerBundle, LinkedIndexKeepsTheBundleButGivesNoFallback) {
  fs::rename(bundle_ / "index.html", bundle_ / "real-index.html");
  fs::create_symlink(bundle_ / "real-index.html", bundle_ / "index.html");
  ASSERT_TRUE(store_->valid_asset_dir("versions/12")) << "a linked index still marks a usable folder";
  expect_not_found(get(store_.get(), "/"));
  expect_not_found(get(store_.get(), "/pos/sales"));
  EXPECT_EQ(get(store_.get(), "/assets/app.js").body, "bundle app") << "still the bundle, never the baseline";
}

// Without any index the folder no longer counts as a bundle, although the record still names it.
// The baseline then answers everything, even app.js, which is still on disk in the bundle.
TEST_F(SchemeServerBundle, FolderThatLostItsIndexFallsBackToTheBaseline) {
  fs::remove(bundle_ / "index.html");
  EXPECT_EQ(get(store_.get(), "/").body, kBaseIndex);
  EXPECT_EQ(get(store_.get(), "/assets/app.js").body, "baseline app");
}

// A file that exists but cannot be opened gives the plain 404, not the index and not the
// baseline's version.json. Root ignores permission bits, so the test would prove nothing there.
TEST_F(SchemeServerBundle, UnreadableFileIsNotFound) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  fs::permissions(bundle_ / "version.json", fs::perms::none);
  expect_not_found(get(store_.get(), "/version.json"));
}

// Runs the same table without a store and with a store that has no active bundle, since both must
// serve the baseline. Unlike a bundle, the lookup finds "/native/setup" under "/native/setup.html"
// and answers a missing script with the host page. Paths with ".." are still refused, even
// "/a/../index.html", which would end up inside.
TEST(SchemeServerBaseline, AnswersFromTheBaselineThroughItsLookup) {
  TempDir tmp;
  auto store = AssetStore::init(tmp.path());
  ASSERT_TRUE(store.ok());
  // The casts give both list elements the same type; without them the loop's initializer list
  // could not be deduced.
  for (const AssetStore* s : {static_cast<const AssetStore*>(nullptr), static_cast<const AssetStore*>(store->get())}) {
    SCOPED_TRACE(s ? "store with the baseline active" : "no store");
    const Served cases[] = {
        {"/", kBaseIndex, "text/html", kRevalidate},
        {"", kBaseIndex, "text/html", kRevalidate},
        {"//index.html", kBaseIndex, "text/html", kRevalidate},
        {"/pos/sales", kBaseIndex, "text/html", kRevalidate},
        {"/native/setup", "<!doctype html><title>setup</title>", "text/html", kRevalidate},
        {"/assets/app.js", "baseline app", "text/javascript", kImmutable},
        {"/version.json", R"({"v":"base"})", "application/json", kRevalidate},
        // The lookup's own fallback answers with the host page, typed by the
        // path that was asked for.
        {"/assets/missing.js", kBaseIndex, "text/javascript", kImmutable},
        {"/%2e%2e/x.js", nullptr, nullptr, nullptr},
        {"/a/../index.html", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      auto r = get(s, c.path);
      if (!c.body) {
        expect_not_found(r);
        continue;
      }
      EXPECT_EQ(r.status, 200);
      EXPECT_EQ(r.body, c.body);
      EXPECT_EQ(*r.header("Content-Type"), c.type);
      EXPECT_EQ(*r.header("Cache-Control"), c.cache);
      EXPECT_EQ(r.header("Content-Security-Policy") != nullptr, std::string(c.type) == "text/html");
    }
  }
}

// A file in the table is still served, but without a host page neither the root, nor a client
// route, nor a missing script has a fallback, so each is a 404.
TEST(SchemeServerBaseline, TableWithoutHostPageGivesNotFound) {
  const EmbeddedFiles& files = baseline_without_index().files();
  EXPECT_EQ(get(nullptr, "/assets/app.js", files).body, "baseline app");
  expect_not_found(get(nullptr, "/", files));
  expect_not_found(get(nullptr, "/pos/sales", files));
  expect_not_found(get(nullptr, "/missing.js", files));
}

// Just the last dot of the last path segment starts an extension: "a/b.tar.gz" gives "gz" and
// "a.b/c" gives none. A leading dot does not count, so ".bashrc" has none, while "file." has an
// empty one, which differs from none. Case is ignored for types, and a name without an extension
// is typed as HTML, as client routes need.
TEST(SchemeServerParts, ContentTypesAndExtensions) {
  const std::pair<const char*, const char*> types[] = {
      {"index.html", "text/html"},        {"a.htm", "text/html"},
      {"x/app.js", "text/javascript"},    {"s.css", "text/css"},
      {"v.json", "application/json"},    {"manifest.webmanifest", "application/manifest+json"},
      {"i.png", "image/png"},             {"p.jpg", "image/jpeg"},
      {"m.svg", "image/svg+xml"},         {"robots.txt", "text/plain"},
      {"sitemap.xml", "text/xml"},        {"UPPER.PNG", "image/png"},
      {"data.bin", "application/octet-stream"},
      {"LICENSE", "text/html"},           {"dir.d/LICENSE", "text/html"},
      {".hidden", "text/html"},           {"pos/sales", "text/html"},
  };
  for (const auto& [path, type] : types) EXPECT_EQ(content_type_for(path), type) << path;
  EXPECT_EQ(path_extension("a/b.tar.gz"), "gz");
  EXPECT_EQ(path_extension("a.b/c"), std::nullopt);
  EXPECT_EQ(path_extension(".bashrc"), std::nullopt);
  EXPECT_EQ(path_extension("file."), "");
}

// Slashes alone mean the index, and escapes are decoded before the file is looked up, so
// "/a%20b/./c.js" finds "a b/c.js". Folders, links, climbing paths and missing files all give
// nullopt; the caller cannot tell them apart.
TEST(SchemeServerParts, ProtocolAssetPathDecodesAndRefusesLinks) {
  TempDir tmp;
  write_file(tmp.path() / "index.html", "i");
  write_file(tmp.path() / "a b" / "c.js", "c");
  fs::create_symlink(tmp.path() / "index.html", tmp.path() / "alias.html");
  EXPECT_EQ(protocol_asset_path(tmp.path(), "///"), tmp.path() / "index.html");
  EXPECT_EQ(protocol_asset_path(tmp.path(), "/a%20b/./c.js"), tmp.path() / "a b" / "c.js");
  EXPECT_EQ(protocol_asset_path(tmp.path(), "a b"), std::nullopt) << "a folder";
  EXPECT_EQ(protocol_asset_path(tmp.path(), "alias.html"), std::nullopt);
  EXPECT_EQ(protocol_asset_path(tmp.path(), "%2e%2e/index.html"), std::nullopt);
  EXPECT_EQ(protocol_asset_path(tmp.path(), "missing.js"), std::nullopt);
}

// Each longest piece that could still begin a valid character becomes one U+FFFD. So "%e2%82" is
// one replacement, but in "%ed%a0%80" the byte a0 may not follow ed, which leaves three separate
// bad bytes and three replacements. Valid input, escaped or not, passes through unchanged.
TEST(SchemeServerParts, PercentDecodingIsLossyUtf8) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::pair<const char*, std::string> cases[] = {
      {"/a%20b", "/a b"},
      {"%41%6a", "Aj"},
      {"%2E%2e", ".."},
      {"%zz%4", "%zz%4"},  // malformed escapes stay as written
      {"100%", "100%"},
      {"%e2%82%ac", "\xE2\x82\xAC"},
      {"%f0%9f%98%80", "\xF0\x9F\x98\x80"},
      {"%ff", fffd},
      {"%e2%82", fffd},              // a cut sequence is one replacement
      {"%e2%82A", fffd + "A"},
      {"%c0%af", fffd + fffd},       // over-long form
      {"%ed%a0%80", fffd + fffd + fffd},  // surrogate
      {"%f4%90%80%80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode_lossy(in), out) << in;
}

TEST(SchemeServerParts, NotFoundIsExact) { expect_not_found(not_found()); }

}  // namespace scheme_server_test
}  // namespace tillro::assets
