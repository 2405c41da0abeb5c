// Unpacking a web bundle into the asset store: only contained names, only
// folders and regular files, a cap on the declared sizes, index.html at the
// top, and a staging folder that becomes the version folder in one move.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/asset_store.h"
#include "assets/bundle_extract.h"
#include "support/asset_fixtures.h"
#include "support/bundle_fixtures.h"

namespace tillro {
namespace asset_check_extract_test {

namespace fs = std::filesystem;
using testing::list_dir;
using testing::make_zip;
using testing::read_file;
using testing::TempDir;
using testing::to_bytes;
using testing::ZipEntry;

// Each test and each table case builds its own store in its own temporary directory, so leftovers
// from one cannot decide another. `dir` is declared before `store` because members are destroyed
// in reverse order: the store handle goes first, its directory after it.
struct Store {
  TempDir dir;
  std::shared_ptr<assets::AssetStore> store;
  Store() {
    auto made = assets::AssetStore::init(dir.path());
    // A constructor cannot return the error, and gtest's fatal assertions do not work in one. The
    // throw makes gtest fail the test with the store's own message instead of letting it go on
    // with a null `store`.
    if (!made) throw std::runtime_error(made.error());
    store = made.value();
  }
  Result<std::string> extract(std::uint64_t generation, const std::string& zip) {
    return assets::extract_bundle(*store, generation, to_bytes(zip));
  }
};

TEST(AssetCheckExtract, UnpacksIntoTheVersionFolderThroughStaging) {
  Store s;
  auto dir = s.extract(7, testing::bundle_zip("Gen 7"));
  ASSERT_TRUE(dir.ok()) << dir.error();
  // The result is a path relative to the store, not an absolute one; the same text is what
  // `valid_asset_dir` takes below.
  EXPECT_EQ(dir.value(), "versions/7");
  const fs::path version = s.store->versions_dir() / "7";
  EXPECT_EQ(read_file(version / "index.html"), testing::bundle_index_html("Gen 7"));
  EXPECT_EQ(read_file(version / "assets/app.js"), "window.bundleMarker = 'Gen 7';\n");
  // The content checks above would also pass for a copy that left its source behind; this one
  // would not.
  EXPECT_TRUE(list_dir(s.store->staging_dir()).empty());
  EXPECT_TRUE(s.store->valid_asset_dir("versions/7"));
}

TEST(AssetCheckExtract, ReplacesLeftoversOfTheSameGeneration) {
  Store s;
  // Both leftovers use the number about to be unpacked: one as if an unpacking had stopped
  // halfway, one as if it had finished earlier. Merging into either folder instead of replacing it
  // would bring `stale.js` into the result.
  testing::write_file(s.store->staging_dir() / "7/stale.js", "old");
  testing::write_file(s.store->versions_dir() / "7/stale.js", "old");
  auto dir = s.extract(7, testing::bundle_zip("Gen 7"));
  ASSERT_TRUE(dir.ok()) << dir.error();
  // The whole listing is compared, so an extra name fails as well as a missing one. Only the top
  // level is listed: `assets/app.js` shows up as `assets`.
  EXPECT_EQ(list_dir(s.store->versions_dir() / "7"), (std::vector<std::string>{"assets", "index.html"}));
  EXPECT_TRUE(list_dir(s.store->staging_dir()).empty());
}

// Refusals that must leave neither a staging nor a version folder behind.
TEST(AssetCheckExtract, RefusesUnsafeNamesMissingIndexAndOversizeWithoutLeavingStaging) {
  // `error` is the full message and is compared for equality, so a case cannot pass by being
  // refused for another reason.
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    const char* error;
  };
  // These 15 bytes count towards the size cap. In the oversize case the filler declares
  // 134,217,728 - 15 + 1 = 134,217,714 bytes, which brings the sum to 134,217,729, one over 128
  // MiB. Names holding a NUL are built with an explicit length, since a string made from the bare
  // literal would end at the NUL and test nothing.
  const std::string index = "<html>ok</html>";
  const std::vector<Case> cases = {
      {"parent folder", {{"index.html", index}, {"../evil.js", "x"}}, "asset bundle contains an unsafe path"},
      {"absolute", {{"index.html", index}, {"/etc/x", "x"}}, "asset bundle contains an unsafe path"},
      {"climbs inside", {{"index.html", index}, {"a/../b", "x"}}, "asset bundle contains an unsafe path"},
      {"NUL in a name", {{"index.html", index}, {std::string("a\0b.js", 6), "x"}}, "asset bundle contains an unsafe path"},
      {"NUL hiding a climb", {{"index.html", index}, {std::string("a\0/../../x", 10), "x"}},
       "asset bundle contains an unsafe path"},
      {"unsafe folder entry", {{"../up/", "", false, 040755}, {"index.html", index}}, "asset bundle contains an unsafe path"},
      {"top folder only", {{"dist/", "", false, 040755}, {"dist/index.html", index}}, "asset bundle has no index.html"},
      {"index.html is a folder", {{"index.html/", "", false, 040755}, {"index.html/a", "x"}}, "asset bundle has no index.html"},
      {"declared sizes one byte over 128 MiB",
       {{"index.html", index}, {"filler.bin", "", true, 0100644, assets::kMaxExtractedBytes - index.size() + 1}},
       "asset bundle is too large after extraction"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case makes the empty listings below say something about this case
    // alone.
    Store s;
    auto dir = s.extract(3, make_zip(c.entries));
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error(), c.error);
    EXPECT_TRUE(list_dir(s.store->staging_dir()).empty());
    EXPECT_TRUE(list_dir(s.store->versions_dir()).empty());
    // Seen from staging folder 3, `../evil.js` resolves to `evil.js` directly in the staging
    // folder, so that is where an unchecked name would land.
    EXPECT_FALSE(fs::exists(s.store->staging_dir() / "evil.js"));
    EXPECT_FALSE(fs::exists(s.store->root() / "evil.js"));
    EXPECT_FALSE(fs::exists(s.store->root() / "up"));
  }
}

TEST(AssetCheckExtract, AcceptsDeclaredSizesOfExactly128MiB) {
  Store s;
  // 16 bytes here and 134,217,712 in the filler add up to exactly 134,217,728, so the cap itself
  // is still allowed.
  const std::string index = "<html>big</html>";
  auto dir = s.extract(4, make_zip({{"index.html", index},
                                    {"assets/filler.bin", "", true, 0100644, assets::kMaxExtractedBytes - index.size()}}));
  ASSERT_TRUE(dir.ok()) << dir.error();
  // The full size on disk shows that the filler was really unpacked, not just let through by the
  // sum of declared sizes.
  EXPECT_EQ(fs::file_size(s.store->versions_dir() / "4/assets/filler.bin"), assets::kMaxExtractedBytes - index.size());
}

TEST(AssetCheckExtract, ASymbolicLinkEntryBecomesAPlainFileNeverALink) {
  Store s;
  // The mode 0120777 marks a symbolic link in Unix terms, and a link entry carries its target as
  // content. An unpacker that honoured the mode would make `passwd` point at `/etc/passwd`.
  auto dir = s.extract(5, make_zip({{"index.html", "<html></html>"}, {"passwd", "/etc/passwd", false, 0120777}}));
  ASSERT_TRUE(dir.ok()) << dir.error();
  const fs::path entry = s.store->versions_dir() / "5/passwd";
  // `symlink_status` looks at the entry itself. Plain `status` would follow a link and could
  // report the regular file at its far end.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
  EXPECT_EQ(read_file(entry), "/etc/passwd");
}

TEST(AssetCheckExtract, AnIndexLinkEntryIsNoIndexFileEither) {
  Store s;
  // The link's text is written as a file's content, so index.html is a
  // regular file holding "x.html" and nothing outside the folder is reached.
  auto dir = s.extract(6, make_zip({{"x.html", "<html></html>"}, {"index.html", "x.html", false, 0120777}}));
  ASSERT_TRUE(dir.ok()) << dir.error();
  // Had the link been followed, this would read `<html></html>`, the content of `x.html`.
  EXPECT_EQ(read_file(s.store->versions_dir() / "6/index.html"), "x.html");
}

TEST(AssetCheckExtract, DamagedOrUnreadableArchivesFailAndStageNothing) {
  // Only the start of the message is compared, up to the colon; the detail after it depends on how
  // the archive is broken.
  struct Case {
    const char* what;
    std::string zip;
    const char* prefix;
  };
  // The first two archives open normally and fail at `app.js`, behind an intact `index.html`. A
  // stored entry has no structure of its own to break, so only its checksum can reveal the change.
  // The others fail on opening: a ZIP file is found through the record at its end, which the first
  // 60 bytes do not include.
  const std::vector<Case> cases = {
      {"stored entry with a changed byte",
       make_zip({{"index.html", "<html>fine</html>"}, {"app.js", std::string(4096, 'a'), false, 0100644, 0, true}}),
       "could not extract asset file: "},
      {"deflated entry with a changed byte",
       make_zip({{"index.html", "<html>fine</html>"}, {"app.js", std::string(4096, 'a') + "tail", true, 0100644, 0, true}}),
       "could not extract asset file: "},
      {"not a ZIP archive", "this is not an archive", "invalid asset bundle: "},
      {"empty body", "", "invalid asset bundle: "},
      {"cut short", testing::bundle_zip("x").substr(0, 60), "invalid asset bundle: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store s;
    auto dir = s.extract(8, c.zip);
    ASSERT_FALSE(dir.ok());
    EXPECT_TRUE(dir.error().starts_with(c.prefix)) << dir.error();
    EXPECT_TRUE(list_dir(s.store->versions_dir()).empty());
    EXPECT_TRUE(list_dir(s.store->staging_dir()).empty());
  }
}

TEST(AssetCheckExtract, AnEntryLongerThanDeclaredIsRefused) {
  // The central directory claims 10 bytes for a 5000-byte deflated file: the
  // declared-size cap only bounds the disk if the declared size holds.
  std::string zip = make_zip({{"index.html", "<html></html>"}, {"big.js", std::string(5000, 'b'), true}});
  // Sizes in ZIP headers are little-endian: 5000 is 0x1388, so its bytes are 88 13 00 00. The
  // length 4 is needed because the literal contains NULs.
  const std::string size_5000 = std::string("\x88\x13\x00\x00", 4);
  const std::string size_10 = std::string("\x0a\x00\x00\x00", 4);
  // Patch both the local header and the central directory copies.
  for (std::size_t at = zip.find(size_5000); at != std::string::npos; at = zip.find(size_5000, at + 4))
    zip.replace(at, 4, size_10);
  Store s;
  auto dir = s.extract(9, zip);
  ASSERT_FALSE(dir.ok());
  // The message is the one for a single file, not for an invalid archive: the patched archive
  // still opens, and the lie is found only while `big.js` is unpacked.
  EXPECT_TRUE(dir.error().starts_with("could not extract asset file: ")) << dir.error();
  EXPECT_TRUE(list_dir(s.store->versions_dir()).empty());
  EXPECT_TRUE(list_dir(s.store->staging_dir()).empty());
}

// Failures while writing the unpacked files: each leaves the staging folder
// half filled unless the unpacking clears it.
TEST(AssetCheckExtract, AFailedWriteLeavesNoStaging) {
  // The expected prefix also tells at which step the case fails: making a folder, writing a file
  // or reading an entry's data.
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    const char* prefix;
  };
  // The good `index.html` comes first in each case. The order of later entries matters too: `lib`
  // has to exist as a file before `lib/app.js` or `lib/` asks for a folder of that name. The long
  // name has 303 bytes, above the usual limit of 255.
  const std::string index = "<html>ok</html>";
  const std::vector<Case> cases = {
      {"a file where a folder must go", {{"index.html", index}, {"lib", "x"}, {"lib/app.js", "y"}},
       "could not create asset directory: "},
      {"a folder entry over a file", {{"index.html", index}, {"lib", "x"}, {"lib/", "", false, 040755}},
       "could not create asset directory: "},
      {"a name longer than a file name may be", {{"index.html", index}, {std::string(300, 'n') + ".js", "x"}},
       "could not write asset file: "},
      {"a checksum error after a good file",
       {{"index.html", index}, {"app.js", std::string(4096, 'a') + "tail", true, 0100644, 0, true}},
       "could not extract asset file: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store s;
    auto dir = s.extract(12, make_zip(c.entries));
    ASSERT_FALSE(dir.ok());
    EXPECT_TRUE(dir.error().starts_with(c.prefix)) << dir.error();
    EXPECT_TRUE(list_dir(s.store->staging_dir()).empty());
    EXPECT_TRUE(list_dir(s.store->versions_dir()).empty());
  }
}

// Files may grow only to a set size while it is held, as on a disk that is
// nearly full: a write past it fails instead of stopping the process.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends the
  // process; once ignored, the write returns an error instead. Both settings hold for the whole
  // process, so keep the object's scope small.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, since an unprivileged
    // process could not raise it again in the destructor.
    rlimit limit{bytes, old_.rlim_max};
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    // Restored after the limit, so the low limit is never in force together with the default
    // action.
    std::signal(SIGXFSZ, old_handler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
  bool ok_ = false;
};

TEST(AssetCheckExtract, AFullDiskLeavesNoStaging) {
  Store s;
  const std::string zip = make_zip({{"index.html", "<html>ok</html>"}, {"assets/big.bin", "", true, 0100644, 1 << 20}});
  // Declared outside the block so that the result outlives the limit; the placeholder error is
  // overwritten by the extraction.
  Result<std::string> dir = err("not run");
  {
    // 65,536 bytes leave room for the small `index.html` but not for the 1,048,576 bytes of
    // `big.bin`. The archive is built beforehand and the checks come afterwards, both under the
    // normal limit.
    FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.ok());
    dir = s.extract(13, zip);
  }
  ASSERT_FALSE(dir.ok());
  EXPECT_TRUE(dir.error().starts_with("could not write asset file: ")) << dir.error();
  EXPECT_TRUE(list_dir(s.store->staging_dir()).empty());
  EXPECT_TRUE(list_dir(s.store->versions_dir()).empty());
}

// The archive's comment is free text; the bytes of an end record inside it
// must not be taken for the archive's own.
TEST(AssetCheckExtract, AnArchiveCommentHoldingAnEndRecordSignatureIsAccepted) {
  // An end record without a comment takes 22 bytes. The second comment is exactly that long, 4 +
  // 18, and reads as a record of an empty archive. The third holds two signatures, the last with
  // 20 bytes behind it, so it too has room for a whole record.
  const std::vector<std::string> comments = {
      std::string("build notes: PK\x05\x06 appears here and is followed by more than a record's worth of text"),
      std::string("PK\x05\x06", 4) + std::string(18, '\0'),
      std::string("PK\x05\x06", 4) + std::string(40, 'x') + std::string("PK\x05\x06", 4) + std::string(20, 'y'),
  };
  for (const auto& comment : comments) {
    // The length identifies the case, as the comments contain unprintable bytes.
    SCOPED_TRACE(comment.size());
    Store s;
    const std::string zip = make_zip({{"index.html", testing::bundle_index_html("C"), true},
                                      {"assets/", "", false, 040755},
                                      {"assets/app.js", "window.x = 1;\n"},
                                      {std::string("a\0b.js", 6), "x"}},
                                     comment);
    // The NUL in the last name is still seen through the right directory.
    auto refused = s.extract(14, zip);
    ASSERT_FALSE(refused.ok());
    // A directory taken from the comment would not list the entry with the NUL, so this exact
    // message shows that the real one was read.
    EXPECT_EQ(refused.error(), "asset bundle contains an unsafe path");

    const std::string clean = make_zip({{"index.html", testing::bundle_index_html("C"), true},
                                        {"assets/", "", false, 040755},
                                        {"assets/app.js", "window.x = 1;\n"}},
                                       comment);
    // The same store takes the next generation, so a refusal does not stand in the way of a later
    // good bundle.
    auto dir = s.extract(15, clean);
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_EQ(read_file(s.store->versions_dir() / "15/assets/app.js"), "window.x = 1;\n");
  }
}

}  // namespace asset_check_extract_test
}  // namespace tillro
