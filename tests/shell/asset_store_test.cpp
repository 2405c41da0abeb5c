// The asset store on real temporary folders: state files, the start-up
// procedure with its rollback, promotion and repair, and what survives a
// crash between any two of its changes.
#include "assets/asset_store.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "assets/scheme_server.h"
#include "support/asset_fixtures.h"

namespace tillro::assets {
namespace asset_store_test {

namespace fs = std::filesystem;
using testing::BaselineTable;
using testing::confirm_text;
using testing::list_dir;
using testing::make_bundle;
using testing::read_file;
using testing::record_text;
using testing::TempDir;
using testing::write_file;

const BaselineTable& baseline() {
  // Built on first use and shared by the tests. Its page text differs from that of the bundles, so
  // a served page tells which of the two answered.
  static const BaselineTable table({{"/index.html", "<!doctype html><title>baseline</title>"}});
  return table;
}

// What the scheme server answers for "/" with this store.
std::string served_index(const AssetStore& store) {
  // Going through the scheme server checks the page a window would get, which also needs the
  // folder of the active record to be usable, not just the record in memory.
  return protocol(&store, baseline().files(), SchemeRequest{"GET", "tillro://localhost/", "/"}).body;
}

// ---------------------------------------------------------------------------
// State files

TEST(AssetStateFiles, WritesCompactJsonWithKeysInOrderThroughTmpSibling) {
  TempDir tmp;
  // Neither "deep" nor "er" exists yet, so the write has to create the missing parent folders
  // itself.
  const fs::path path = tmp.path() / "deep" / "er" / "active.json";
  ActiveAsset record{13, "Gen 13", "versions/13", "1.0.4", PreviousAsset{12, "Gen 12", "versions/12"}};
  ASSERT_TRUE(write_json_atomic(*system_file_ops(), path, to_json(record)).ok());
  EXPECT_EQ(read_file(path), record_text(13, 12));
  // The temporary name replaces the extension, active.json to active.tmp, and the rename to the
  // final name leaves nothing behind.
  EXPECT_FALSE(fs::exists(path.parent_path() / "active.tmp"));
  EXPECT_EQ(read_active_json(path), record);

  ASSERT_TRUE(write_json_atomic(*system_file_ops(), tmp.path() / "confirm.json", to_json(ConfirmAsset{7})).ok());
  EXPECT_EQ(read_file(tmp.path() / "confirm.json"), R"({"generation":7})");

  // Without a previous bundle the record must equal record_text(13), whose second argument
  // defaults to none. This write also replaces an existing file, unlike the first.
  record.previous.reset();
  ASSERT_TRUE(write_json_atomic(*system_file_ops(), path, to_json(record)).ok());
  EXPECT_EQ(read_file(path), record_text(13));
}

TEST(AssetStateFiles, WriteFailuresCarryTheirContextAndLeaveTheOldFile) {
  TempDir tmp;
  auto& ops = *system_file_ops();
  const fs::path path = tmp.path() / "active.json";
  // The old content is checked again at the end, after an encoding failure and a failed open on
  // this same path.
  write_file(path, record_text(12));

  // The parent_path() of "/" is "/" itself, so testing the parent for emptiness would not catch
  // this case.
  EXPECT_EQ(write_json_atomic(ops, "/", Json::object()).error(), "state path has no parent");

  Json bad = Json::object();
  // These bytes are not valid UTF-8, so the JSON text cannot be produced. Just the prefix is
  // compared, as the rest is the library's own wording.
  bad["label"] = std::string("\xff\xfe");
  auto encoded = write_json_atomic(ops, path, bad);
  ASSERT_FALSE(encoded.ok());
  EXPECT_TRUE(encoded.error().starts_with("could not encode state: ")) << encoded.error();

  // A regular file stands where a parent folder is needed, so the failure comes from creating the
  // folder, before any temporary file is opened.
  write_file(tmp.path() / "plain-file", "x");
  auto mkdir = write_json_atomic(ops, tmp.path() / "plain-file" / "sub" / "active.json", Json::object());
  ASSERT_FALSE(mkdir.ok());
  EXPECT_EQ(mkdir.error(), "could not create state directory: Not a directory");

  fs::create_directory(tmp.path() / "active.tmp");  // the temporary file cannot be opened
  auto write = write_json_atomic(ops, path, to_json(ConfirmAsset{1}));
  ASSERT_FALSE(write.ok());
  EXPECT_EQ(write.error(), "could not write state: Is a directory");
  fs::remove(tmp.path() / "active.tmp");

  const fs::path dir_target = tmp.path() / "next.json";
  // Here next.tmp can be written and the rename onto next.json is what fails, which separates the
  // commit error from the write error above.
  write_file(dir_target / "occupied", "x");  // a non-empty folder cannot be replaced by a file
  auto commit = write_json_atomic(ops, dir_target, to_json(ConfirmAsset{1}));
  ASSERT_FALSE(commit.ok());
  EXPECT_TRUE(commit.error().starts_with("could not commit state: ")) << commit.error();

  EXPECT_EQ(read_file(path), record_text(12));
}

TEST(AssetStateFiles, DamagedOrForeignRecordsReadAsMissing) {
  TempDir tmp;
  const fs::path path = tmp.path() / "state.json";
  struct Case {
    const char* text;
    bool active_ok;
  };
  // One bad field rejects the whole record, even one inside previous, where the last failing row
  // lacks "dir". The number 18446744073709551616 is 2^64, one more than 64 bits hold, and must not
  // wrap to 0. Unknown keys are ignored, and a null previous reads the same as an absent one.
  const Case cases[] = {
      {"", false},
      {"{", false},
      {"[]", false},
      {"null", false},
      {R"({"label":"a","dir":"versions/1","shellVersion":"1.0.4"})", false},
      {R"({"generation":"1","label":"a","dir":"versions/1","shellVersion":"1.0.4"})", false},
      {R"({"generation":-1,"label":"a","dir":"versions/1","shellVersion":"1.0.4"})", false},
      {R"({"generation":1.5,"label":"a","dir":"versions/1","shellVersion":"1.0.4"})", false},
      {R"({"generation":18446744073709551616,"label":"a","dir":"versions/1","shellVersion":"1.0.4"})", false},
      {R"({"generation":1,"label":2,"dir":"versions/1","shellVersion":"1.0.4"})", false},
      {R"({"generation":1,"label":"a","dir":"versions/1","shellVersion":"1.0.4","previous":7})", false},
      {R"({"generation":1,"label":"a","dir":"versions/1","shellVersion":"1.0.4","previous":{"generation":0,"label":"b"}})",
       false},
      {R"({"generation":1,"label":"a","dir":"versions/1","shellVersion":"1.0.4"})", true},
      {R"({"extra":true,"generation":1,"label":"a","dir":"versions/1","shellVersion":"1.0.4","previous":null})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write_file(path, c.text);
    EXPECT_EQ(read_active_json(path).has_value(), c.active_ok);
  }
  EXPECT_FALSE(read_active_json(tmp.path() / "missing.json"));
  // This is 2^64 - 1, the largest generation that fits, and it must come back exactly, without
  // passing through a floating-point value.
  write_file(path, R"({"generation":18446744073709551615,"other":1})");
  EXPECT_EQ(read_confirm_json(path), ConfirmAsset{18446744073709551615ULL});
  // A null generation makes the record unreadable and is not taken as 0.
  write_file(path, R"({"generation":null})");
  EXPECT_FALSE(read_confirm_json(path));
}

TEST(AssetStateFiles, SafeRelativePathKeepsOnlyOrdinaryNames) {
  struct Case {
    // A std::string and not a C string, because one case holds a zero byte inside the text.
    std::string in;
    std::optional<std::string> out;
  };
  // Empty and "." parts are dropped, so "./a//b" becomes "a/b". Any ".." part rejects the whole
  // path, even "a/../b", which would stay inside. A path with no part left is rejected too, as it
  // would name the root itself. Names such as "..." or "..a" merely contain dots and are kept.
  const Case cases[] = {
      {"versions/12", "versions/12"},
      {"./a//b", "a/b"},
      {"a/./b/", "a/b"},
      {"", std::nullopt},
      {".", std::nullopt},
      {"./.", std::nullopt},
      {"/tmp/x", std::nullopt},
      {"//x", std::nullopt},
      {"../x", std::nullopt},
      {"a/../b", std::nullopt},
      {"a/..", std::nullopt},
      {"...", "..."},
      {"..a/b..", "..a/b.."},
      {std::string("a\0b", 3), std::nullopt},  // would be cut short by the system
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(safe_relative_path(c.in), c.out);
  }
}

// ---------------------------------------------------------------------------
// Start-up: a table of states on disk and what the store makes of them.

struct StartCase {
  // Becomes part of the test's name, so it must be unique in the table and made of characters that
  // a test name allows.
  const char* name;
  std::vector<std::uint64_t> bundles;  // versions/<n> with index.html
  std::vector<std::uint64_t> broken;   // versions/<n> without index.html
  std::string active, next, confirm;   // state files ("" = absent)
  // Expected after init:
  std::uint64_t served;            // 0 = the baseline
  std::uint64_t served_previous;   // 0 = none
  std::uint64_t confirm_after;     // 0 = no confirm.json
  std::vector<std::string> kept;   // folders left under versions
  // Separates two ways to end on the baseline: a record that reads well but cannot be used is
  // deleted, while a file that does not parse stays on disk unchanged.
  bool active_file_kept_as_is = false;  // an unreadable active.json is left alone
};

// Holds no state of its own; each row gets a fresh temporary folder in the test body.
class AssetStoreStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(AssetStoreStart, ServesTheExpectedRecordAndKeepsTheExpectedFiles) {
  const StartCase& c = GetParam();
  TempDir tmp;
  const fs::path root = tmp.path() / "web-assets";
  for (auto g : c.bundles) make_bundle(root, g);
  // The folder exists and has content but no index.html, as an update cut off half way would leave
  // it.
  for (auto g : c.broken) write_file(root / "versions" / std::to_string(g) / "assets" / "app.js", "partial");
  // Put into every row, so that each start also shows that the version clean-up stays out of
  // staging.
  write_file(root / "staging" / "99" / "index.html", "unpacking");
  if (!c.active.empty()) write_file(root / "active.json", c.active);
  if (!c.next.empty()) write_file(root / "next.json", c.next);
  if (!c.confirm.empty()) write_file(root / "confirm.json", c.confirm);

  // The default shell version is used here; it matches the default of record_text, so only rows
  // with kOldShell carry a foreign version.
  auto store = AssetStore::init(tmp.path());
  ASSERT_TRUE(store.ok()) << store.error();
  const AssetStore& s = **store;

  auto active = s.active();
  // An absent record is mapped to 0, the same number the table uses for the baseline; likewise for
  // the previous generation and the confirmation below.
  EXPECT_EQ(active ? active->generation : 0, c.served);
  EXPECT_EQ(active && active->previous ? active->previous->generation : 0, c.served_previous);
  if (active) {
    EXPECT_EQ(active->shell_version, "1.0.4");
    // After a rollback or a promotion the record in memory and the file must agree, or the next
    // start would serve something else.
    EXPECT_EQ(read_active_json(s.active_path()), active) << "active.json must hold the record served";
    EXPECT_EQ(served_index(s), testing::bundle_index(active->generation));
  } else {
    EXPECT_EQ(served_index(s), "<!doctype html><title>baseline</title>");
    if (c.active_file_kept_as_is)
      EXPECT_EQ(read_file(s.active_path()), c.active);
    else
      EXPECT_FALSE(fs::exists(s.active_path()));
  }
  auto confirm = read_confirm_json(s.confirm_path());
  // In the table this is nonzero just where a staged bundle was promoted: it starts on trial, and
  // any older confirmation has been used or dropped by then.
  EXPECT_EQ(confirm ? confirm->generation : 0, c.confirm_after);
  EXPECT_FALSE(fs::exists(s.next_path())) << "a staged record is promoted or dropped at start";
  EXPECT_EQ(list_dir(root / "versions"), c.kept);
  EXPECT_EQ(list_dir(root / "staging"), std::vector<std::string>{"99"}) << "staging is never cleaned here";
  for (const char* tmpname : {"active.tmp", "next.tmp", "confirm.tmp"}) EXPECT_FALSE(fs::exists(root / tmpname));
}

const std::string kOldShell = "1.0.3";

// Start-up runs in steps: discard records of another shell, resolve the confirmation, promote the
// staged bundle, clean up. In RollbackThenPromotion active is 12 over 11 and confirm.json names
// 12, so 12 is given up for 11. Then 13 is promoted over what is active now, so its previous is
// 11, although the staged record said 12. Folders 11 and 13 remain, and confirm.json names 13.
INSTANTIATE_TEST_SUITE_P(
    Table, AssetStoreStart,
    ::testing::Values(
        StartCase{"EmptyDataFolder", {}, {}, "", "", "", 0, 0, 0, {}},
        StartCase{"ConfirmedActive", {11, 12}, {}, record_text(12, 11), "", "", 12, 11, 0, {"11", "12"}},
        StartCase{"OtherShellVersionDiscardsEverything",
                  {11, 12, 13},
                  {},
                  record_text(12, 11, kOldShell),
                  record_text(13, 12, kOldShell),
                  confirm_text(12),
                  0, 0, 0, {}},
        StartCase{"UnconfirmedWithUsablePreviousRollsBack", {11, 12}, {}, record_text(12, 11), "", confirm_text(12), 11,
                  0, 0, {"11"}},
        StartCase{"UnconfirmedWithoutPreviousFallsToBaseline", {12}, {}, record_text(12), "", confirm_text(12), 0, 0, 0,
                  {}},
        StartCase{"UnconfirmedWithBrokenPreviousFallsToBaseline", {12}, {11}, record_text(12, 11), "",
                  confirm_text(12), 0, 0, 0, {}},
        StartCase{"ConfirmForAnotherGenerationIsDropped", {11, 12}, {}, record_text(12, 11), "", confirm_text(13), 12,
                  11, 0, {"11", "12"}},
        StartCase{"ConfirmWithBaselineIsDropped", {}, {}, "", "", confirm_text(5), 0, 0, 0, {}},
        StartCase{"StagedIsPromotedOverBaseline", {13}, {}, "", record_text(13), "", 13, 0, 13, {"13"}},
        StartCase{"RollbackThenPromotion", {11, 12, 13}, {}, record_text(12, 11), record_text(13, 12),
                  confirm_text(12), 13, 11, 13, {"11", "13"}},
        StartCase{"KeepSetAfterPromotionOf13Over12With11", {11, 12, 13}, {}, record_text(12, 11),
                  record_text(13, 12), "", 13, 12, 13, {"12", "13"}},
        // asset_apply stopped after confirm.json: the confirmation matches
        // nothing, the staged bundle is promoted again.
        StartCase{"InterruptedApplyAfterConfirm", {11, 12, 13}, {}, record_text(12, 11), record_text(13, 12),
                  confirm_text(13), 13, 12, 13, {"12", "13"}},
        // ... and after active.json: rolled back to 12, then promoted again.
        StartCase{"InterruptedApplyAfterActive", {12, 13}, {}, record_text(13, 12), record_text(13, 12),
                  confirm_text(13), 13, 12, 13, {"12", "13"}},
        StartCase{"StagedByOtherShellVersionIsDropped", {12, 13}, {}, record_text(12), record_text(13, 12, kOldShell),
                  "", 12, 0, 0, {"12"}},
        StartCase{"StagedWithoutIndexIsDropped", {12}, {13}, record_text(12), record_text(13, 12), "", 12, 0, 0, {"12"}},
        StartCase{"ActiveFolderLostIndexIsRepaired", {}, {12}, record_text(12), "", "", 0, 0, 0, {}},
        StartCase{"ActiveDirEmpty", {12}, {},
                  R"({"generation":12,"label":"x","dir":"","shellVersion":"1.0.4","previous":null})", "", "", 0, 0, 0,
                  {}},
        StartCase{"ActiveDirAbsolute", {12}, {},
                  R"({"generation":12,"label":"x","dir":"/tmp/x","shellVersion":"1.0.4","previous":null})", "", "", 0,
                  0, 0, {}},
        StartCase{"ActiveDirClimbsOut", {12}, {},
                  R"({"generation":12,"label":"x","dir":"../web-assets/versions/12","shellVersion":"1.0.4"})", "", "",
                  0, 0, 0, {}},
        StartCase{"OrphanFolderOfInterruptedUpdateIsRemoved", {12, 14}, {15}, record_text(12), "", "", 12, 0, 0, {"12"}},
        StartCase{"UnreadableActiveIsTreatedAsMissing", {12}, {}, "{not json", "", "", 0, 0, 0, {}, true}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(AssetStoreInit, FirstStartCreatesTheFoldersAndWritesNoState) {
  TempDir tmp;
  // None of these parent folders exists, as on a new machine, so init has to create the whole
  // chain.
  auto store = AssetStore::init(tmp.path() / "data" / "africa.tillro.desktop");
  ASSERT_TRUE(store.ok()) << store.error();
  const fs::path root = tmp.path() / "data" / "africa.tillro.desktop" / "web-assets";
  EXPECT_EQ((*store)->root(), root);
  // The exact listing also proves that no state file was written: a first start on the baseline
  // has nothing to record.
  EXPECT_EQ(list_dir(root), (std::vector<std::string>{"staging", "versions"}));
  EXPECT_FALSE((*store)->active());
}

TEST(AssetStoreInit, RolledBackBundleStaysOnTheNextStart) {
  TempDir tmp;
  const fs::path root = tmp.path() / "web-assets";
  make_bundle(root, 11);
  make_bundle(root, 12);
  write_file(root / "active.json", record_text(12, 11));
  write_file(root / "confirm.json", confirm_text(12));
  // The store is discarded at once; what matters is the rollback it leaves on disk. The rewritten
  // active.json names 11 without a previous, so the second start finds nothing more to undo.
  ASSERT_TRUE(AssetStore::init(tmp.path()).ok());
  EXPECT_EQ(read_file(root / "active.json"), record_text(11));
  auto again = AssetStore::init(tmp.path());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ((*again)->active()->generation, 11u);
  EXPECT_EQ(read_file(root / "active.json"), record_text(11));
}

TEST(AssetStoreInit, FailuresNameTheirStep) {
  TempDir tmp;
  // The folder may arrive as a failed Result; init then returns that error behind its own context
  // and does not touch the disk for it.
  EXPECT_EQ(AssetStore::init(Result<fs::path>(err("no home"))).error(), "could not resolve app data directory: no home");

  // With a file in place of the root neither subfolder can be made. The error names versions,
  // which shows that it is created before staging.
  write_file(tmp.path() / "a" / "web-assets", "a file where the root belongs");
  EXPECT_EQ(AssetStore::init(tmp.path() / "a").error(), "could not create asset versions directory: Not a directory");

  write_file(tmp.path() / "b" / "web-assets" / "staging", "a file where staging belongs");
  EXPECT_EQ(AssetStore::init(tmp.path() / "b").error(), "could not create asset staging directory: Not a directory");

  // A state write of the promotion that fails stops the start.
  const fs::path root = tmp.path() / "c" / "web-assets";
  make_bundle(root, 13);
  write_file(root / "next.json", record_text(13));
  // Promotion has to write confirm.json, and this folder blocks its temporary file. The failure
  // must come before next.json is removed, or the staged update would be lost.
  fs::create_directories(root / "confirm.tmp");
  EXPECT_EQ(AssetStore::init(tmp.path() / "c").error(), "could not write state: Is a directory");
  EXPECT_TRUE(fs::exists(root / "next.json")) << "the staged record waits for the next start";
}

TEST(AssetStoreQueries, PendingNeedsThisShellAndAUsableFolder) {
  TempDir tmp;
  const fs::path root = tmp.path() / "web-assets";
  auto store = AssetStore::init(tmp.path());
  ASSERT_TRUE(store.ok());
  const AssetStore& s = **store;
  EXPECT_FALSE(s.pending());

  // The store is already running, and pending is worked out from the disk on each call. The same
  // record therefore goes from unusable to usable as its folder fills up, with no restart.
  write_file(root / "next.json", record_text(13));
  EXPECT_FALSE(s.pending()) << "no folder yet";
  write_file(root / "versions" / "13" / "assets" / "app.js", "half unpacked");
  EXPECT_FALSE(s.pending()) << "a folder without index.html is never used";
  make_bundle(root, 13);
  ASSERT_TRUE(s.pending());
  EXPECT_EQ(s.pending()->label, "Gen 13");
  // The 0 means no previous bundle. Folder 13 is complete by now, so the shell version alone makes
  // this record unusable.
  write_file(root / "next.json", record_text(13, 0, "9.9.9"));
  EXPECT_FALSE(s.pending());
  EXPECT_TRUE(fs::exists(root / "next.json")) << "pending never changes the file";
}

TEST(AssetStoreQueries, ValidAssetDirAcceptsOnlyFoldersWithAnIndexUnderTheRoot) {
  TempDir tmp;
  auto store = AssetStore::init(tmp.path());
  ASSERT_TRUE(store.ok());
  const AssetStore& s = **store;
  const fs::path root = s.root();
  make_bundle(root, 12);
  // This folder has a real index.html, so the refusals below come from the path leaving the root
  // and not from a missing index.
  write_file(tmp.path() / "outside" / "index.html", "x");
  fs::create_directories(root / "versions" / "20");
  // Folder 20 has no index of its own, just a link to the one in 12. The check follows links and
  // looks at what they point to.
  fs::create_symlink(root / "versions" / "12" / "index.html", root / "versions" / "20" / "index.html");
  fs::create_directories(root / "versions" / "21" / "index.html");  // a folder, not a file

  EXPECT_EQ(s.valid_asset_dir("versions/12"), root / "versions" / "12");
  // The result is built from the cleaned path, so different spellings of one folder give the same
  // answer.
  EXPECT_EQ(s.valid_asset_dir("./versions//12/"), root / "versions" / "12");
  EXPECT_EQ(s.valid_asset_dir("versions/20"), root / "versions" / "20") << "a link to a regular file counts";
  EXPECT_FALSE(s.valid_asset_dir("versions/21"));
  EXPECT_FALSE(s.valid_asset_dir("versions/13"));
  EXPECT_FALSE(s.valid_asset_dir(""));
  EXPECT_FALSE(s.valid_asset_dir((tmp.path() / "outside").string()));
  EXPECT_FALSE(s.valid_asset_dir("../outside"));
  // Starting with an allowed folder name does not help: any ".." part refuses the path.
  EXPECT_FALSE(s.valid_asset_dir("versions/../../outside"));
}

TEST(AssetStoreQueries, CleanupKeepsEveryFolderARecordNames) {
  TempDir tmp;
  auto store = AssetStore::init(tmp.path());
  ASSERT_TRUE(store.ok());
  AssetStore& s = **store;
  const fs::path root = s.root();
  // Of these, 12 is active and 11 its previous, 14 is staged and 13 the previous of the staged
  // record. Only 10 is named by no record and goes, together with the loose file.
  for (std::uint64_t g : {10, 11, 12, 13, 14}) make_bundle(root, g);
  write_file(root / "versions" / "loose-file", "x");
  s.set_active(ActiveAsset{12, "Gen 12", "versions/12", "1.0.4", PreviousAsset{11, "Gen 11", "versions/11"}});
  // The staged record is kept whatever its shell version or folder state.
  write_file(root / "next.json", record_text(14, 13, "0.0.1"));
  s.cleanup_versions();
  EXPECT_EQ(list_dir(root / "versions"), (std::vector<std::string>{"11", "12", "13", "14"}));

  fs::remove(root / "next.json");
  // The path mentions folder 11 but is refused as unsafe, so it protects nothing. With next.json
  // gone as well, no folder is named and versions ends up empty.
  s.set_active(ActiveAsset{12, "Gen 12", "../versions/11", "1.0.4", std::nullopt});  // unsafe: names nothing
  s.cleanup_versions();
  EXPECT_EQ(list_dir(root / "versions"), std::vector<std::string>{});
}

namespace {

// True while the thread `tid` of this process sleeps in the kernel waiting
// on a futex (where a thread blocked on a mutex sits).
bool blocked_on_futex(pid_t tid) {
  // The kernel gives the system call number first in this file when the thread is blocked in one,
  // and the word "running" when it is not. Reading a number then fails and the answer is false, as
  // it is when the file cannot be opened.
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  return static_cast<bool>(in >> number) && number == SYS_futex;
}

}  // namespace

TEST(AssetStoreQueries, CleanupWaitsWhileANewFolderIsBeingNamed) {
  TempDir tmp;
  auto store = AssetStore::init(tmp.path());
  ASSERT_TRUE(store.ok());
  // Both hold_versions and cleanup_versions can be called on a const store: they guard and change
  // the folders on disk, not the record served.
  const AssetStore& s = **store;
  std::thread cleanup;
  // Zero means the thread has not published its id yet, so the wait loop must not look it up.
  std::atomic<pid_t> tid{0};
  std::atomic<bool> done{false};
  {
    // The hold lasts to the end of this block. It covers the gap in which folder 13 exists but no
    // record names it, when a clean-up would take it for an orphan and delete it.
    auto held = s.hold_versions();
    make_bundle(s.root(), 13);  // the check has moved its folder into place
    cleanup = std::thread([&] {
      // The kernel's thread id is needed for the path under /proc; std::thread::id does not
      // provide it.
      tid = static_cast<pid_t>(::syscall(SYS_gettid));
      s.cleanup_versions();
      done = true;
    });
    // Until the cleanup has finished (wrongly) or waits for the hold.
    while (!done && (tid == 0 || !blocked_on_futex(tid))) std::this_thread::yield();
    // The loop has ended either because the clean-up finished or because its thread sleeps on a
    // futex. Waiting for one of these makes the check independent of timing, with no fixed sleep.
    EXPECT_FALSE(done);
    EXPECT_TRUE(fs::exists(s.root() / "versions" / "13"));
    // Written before the hold is released, so the waiting clean-up finds 13 named by a record once
    // it goes on.
    write_file(s.next_path(), record_text(13));
  }
  // The join must come after the block: inside it the clean-up would still wait for the hold and
  // the test would hang.
  cleanup.join();
  EXPECT_EQ(list_dir(s.root() / "versions"), std::vector<std::string>{"13"});
}

TEST(AssetStoreQueries, OneUpdateCheckAtATime) {
  TempDir tmp;
  auto store = AssetStore::init(tmp.path());
  ASSERT_TRUE(store.ok());
  AssetStore& s = **store;
  EXPECT_FALSE(s.checking());
  // Tests and takes the slot in one step. A second call fails until end_check gives the slot back,
  // so a caller that got true has to end its check.
  EXPECT_TRUE(s.try_begin_check());
  EXPECT_TRUE(s.checking());
  EXPECT_FALSE(s.try_begin_check());
  s.end_check();
  EXPECT_TRUE(s.try_begin_check());

  // Two checks have begun and one has ended by now, yet no time is recorded: the time of the last
  // check is set separately through set_last_check.
  EXPECT_FALSE(s.last_check());
  auto now = AssetStore::Clock::now();
  s.set_last_check(now);
  EXPECT_EQ(s.last_check(), now);
}

// ---------------------------------------------------------------------------
// Crash safety of the promotion at start: stop after every single change to
// the disk (and, for writes, in the middle of one) and start again.

struct Layout {
  // The tests fill this by position: bundles, active, next, confirm. An empty string means that
  // the file is not created.
  std::vector<std::uint64_t> bundles;
  std::string active, next, confirm;
};

// Here init itself is under test, so its file operations stay armed from the start, unlike in a
// test that stops a later command. The allowed list holds the generations that may be served after
// the restart, with 0 for the baseline.
void crash_every_step_of_init(const Layout& layout, const std::vector<std::uint64_t>& allowed, int min_changes) {
  testing::crash_at_every_change(
      [&](const fs::path& data) {
        // The layout is written with the plain helpers and not through the crashing operations, so
        // laying it out adds no stops.
        const fs::path root = data / "web-assets";
        for (auto g : layout.bundles) make_bundle(root, g);
        if (!layout.active.empty()) write_file(root / "active.json", layout.active);
        if (!layout.next.empty()) write_file(root / "next.json", layout.next);
        if (!layout.confirm.empty()) write_file(root / "confirm.json", layout.confirm);
      },
      [](const fs::path& data, std::shared_ptr<testing::CrashingFileOps> ops) {
        auto store = AssetStore::init(data, "1.0.4", ops);
        ASSERT_TRUE(store.ok()) << store.error();
      },
      allowed, min_changes);
}

TEST(AssetStoreCrash, PromotionOverAConfirmedBundle) {
  // A stop before next.json is removed leads to 13 again. After that, 13 is active but
  // unconfirmed, and the next start returns to 12.
  crash_every_step_of_init({{11, 12, 13}, record_text(12, 11), record_text(13, 12), ""}, {12, 13}, 8);
}

TEST(AssetStoreCrash, PromotionOverTheBaseline) {
  // With no previous bundle, an unconfirmed 13 can fall back only to the baseline, hence 0 in
  // place of 12.
  crash_every_step_of_init({{13}, "", record_text(13), ""}, {0, 13}, 8);
}

TEST(AssetStoreCrash, RollbackThenPromotion) {
  // Generation 12 is missing from the allowed list: it was not confirmed, so no stop may bring it
  // back. The rollback makes changes of its own before the promotion, so more changes are expected
  // here than for a promotion alone.
  crash_every_step_of_init({{11, 12, 13}, record_text(12, 11), record_text(13, 12), confirm_text(12)}, {11, 13}, 12);
}

TEST(AssetStoreCrash, ShellVersionChange) {
  // Every record carries 1.0.3 while the store starts as 1.0.4, so each restart must end on the
  // baseline however much was already deleted. Folder 13 is not laid out, as its record is
  // discarded for its version anyway.
  crash_every_step_of_init({{11, 12}, record_text(12, 11, "1.0.3"), record_text(13, 12, "1.0.3"), confirm_text(12)},
                           {0}, 4);
}

}  // namespace asset_store_test
}  // namespace tillro::assets
