// The asset commands over a store on a temporary folder: the status record
// byte for byte, confirmation, activation while running, and what a crash
// in the middle of an activation leaves for the next start.
#include "assets/asset_commands.h"

#include <gtest/gtest.h>

#include <map>

#include "assets/asset_store.h"
#include "assets/scheme_server.h"
#include "support/asset_fixtures.h"

namespace tillro::assets {
namespace asset_commands_test {

namespace fs = std::filesystem;
using testing::confirm_text;
using testing::list_dir;
using testing::make_bundle;
using testing::read_file;
using testing::record_text;
using testing::TempDir;
using testing::write_file;

// Every file under the root with its contents, to show that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // The map orders entries by relative path, so two snapshots compare equal whatever order the
  // folder walk gives. Folders are entered as "<dir>", so an added or removed empty folder shows
  // up too.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out[fs::relative(e.path(), root).string()] = e.is_regular_file() ? read_file(e.path()) : "<dir>";
  return out;
}

// The store is not started in the constructor: each test first lays out files under root() and
// then calls start(), because start-up itself reads, changes and cleans those files.
class AssetCommands : public ::testing::Test {
 protected:
  fs::path root() const { return tmp_.path() / "web-assets"; }

  // Starts the store on what is laid out under the root so far.
  AssetStore& start(std::shared_ptr<FileOps> ops = system_file_ops()) {
    // init takes the data folder and appends "web-assets" itself, so it gets tmp_.path() and not
    // root(). Version 1.0.4 is the one record_text writes by default, so plain records count as
    // belonging to this shell.
    auto store = AssetStore::init(tmp_.path(), "1.0.4", std::move(ops));
    EXPECT_TRUE(store.ok()) << store.error();
    // The fixture shares ownership, which keeps the returned reference valid until the test ends
    // or start() is called again.
    store_ = *store;
    return *store_;
  }

  // Active 12 (confirmed, previous 11), then a check stages 13.
  AssetStore& start_with_staged_13() {
    for (std::uint64_t g : {11, 12}) make_bundle(root(), g);
    write_file(root() / "active.json", record_text(12, 11));
    // The order matters: a 13 laid out before the start would be promoted by init, and a folder 13
    // without a record would be removed as an orphan. Staging it afterwards leaves 12 active and
    // 13 pending.
    AssetStore& s = start();
    make_bundle(root(), 13);
    write_file(root() / "next.json", record_text(13, 12));
    return s;
  }

  // Declared before the store, so it is destroyed after it and the folder outlives the store that
  // works in it.
  TempDir tmp_;
  std::shared_ptr<AssetStore> store_;
};

TEST_F(AssetCommands, FreshInstallStatusByteForByte) {
  AssetStore& s = start();
  // Comparing the dumped text fixes the key order and the explicit nulls as well as the values.
  // With no record on disk the generation is 0 and the source is "baseline".
  EXPECT_EQ(asset_status(s).dump(),
            R"({"available":true,"shellVersion":"1.0.4","shellApi":1,"activeGeneration":0,)"
            R"("activeLabel":"Bundled baseline","source":"baseline","pendingGeneration":null,"pendingLabel":null,)"
            R"("updateAvailable":false,"fullUpdateRequired":false,"checking":false,)"
            R"("message":"Using the bundled baseline assets."})");
}

TEST_F(AssetCommands, StatusMessagePrecedence) {
  AssetStore& s = start_with_staged_13();
  Json staged = asset_status(s);
  EXPECT_EQ(staged["pendingGeneration"], 13);
  EXPECT_EQ(staged["pendingLabel"], "Gen 13");
  EXPECT_EQ(staged["updateAvailable"], true);
  EXPECT_EQ(staged["activeGeneration"], 12);
  EXPECT_EQ(staged["activeLabel"], "Gen 12");
  EXPECT_EQ(staged["source"], "downloaded");
  EXPECT_EQ(staged["message"], "Update ready. Applying automatically.");

  // Status looks at next.json again on each call: removing the file turns the message to "up to
  // date" on the same running store.
  fs::remove(root() / "next.json");
  EXPECT_EQ(asset_status(s)["message"], "You are up to date.");
  EXPECT_EQ(asset_status(s)["pendingGeneration"], nullptr);

  // Taking the check slot is what makes the status report checking. A message handed to status()
  // replaces the derived one, and the flag is still reported beside it.
  ASSERT_TRUE(s.try_begin_check());
  AssetStatus given = status(s, "Checked recently.");
  EXPECT_EQ(given.message, "Checked recently.");
  EXPECT_TRUE(given.checking);
  // The flag is set by hand here to show that to_json carries the field of the struct and not a
  // constant false.
  given.full_update_required = true;
  EXPECT_EQ(given.to_json()["fullUpdateRequired"], true);
}

TEST_F(AssetCommands, ApplyWithNothingStagedChangesNothing) {
  make_bundle(root(), 12);
  write_file(root() / "active.json", record_text(12));
  AssetStore& s = start();
  make_bundle(root(), 13);
  write_file(root() / "next.json", record_text(13, 12, "1.0.3"));  // not for this shell: not staged
  // Taken after next.json is written, so the comparison also proves that apply leaves the foreign
  // record in place. Finding nothing usable is a normal answer with a message, not an error.
  auto before = snapshot(root());
  auto r = asset_apply(s);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["message"], "No downloaded asset update is ready.");
  EXPECT_EQ((*r)["activeGeneration"], 12);
  EXPECT_EQ(snapshot(root()), before);
}

TEST_F(AssetCommands, ApplyOfAnOlderOrEqualGenerationDropsIt) {
  make_bundle(root(), 13);
  write_file(root() / "active.json", record_text(13));
  AssetStore& s = start();
  // Laid out after the start, because the clean-up in init would remove a folder 12 that no record
  // names.
  make_bundle(root(), 12);
  for (std::uint64_t staged : {12, 13}) {
    SCOPED_TRACE(staged);
    write_file(root() / "next.json", record_text(staged, 13));
    // A staged 12 or 13 still counts as an available update while 13 is active: pending does not
    // compare generations. The comparison is made in asset_apply, which then drops the record.
    ASSERT_EQ(asset_status(s)["updateAvailable"], true);
    auto r = asset_apply(s);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ((*r)["message"], "You are up to date.");
    EXPECT_EQ((*r)["updateAvailable"], false);
    EXPECT_EQ((*r)["activeGeneration"], 13);
    EXPECT_FALSE(fs::exists(root() / "next.json"));
    EXPECT_FALSE(fs::exists(root() / "confirm.json"));
    // Dropping a staged record must not touch the active one or ask for a confirmation. A leftover
    // confirm.json for 13 would make the next start roll back the running bundle.
    EXPECT_EQ(read_file(root() / "active.json"), record_text(13));
  }
}

TEST_F(AssetCommands, ApplyActivatesAndReadyConfirms) {
  AssetStore& s = start_with_staged_13();
  const testing::BaselineTable table({{"/index.html", "baseline"}});
  // Each call sends a new request for "/" through the scheme server, so it shows what the store
  // serves at that moment. The baseline text would come back if no bundle were active.
  auto serve = [&] { return protocol(&s, table.files(), SchemeRequest{"GET", "", "/"}).body; };
  EXPECT_EQ(serve(), testing::bundle_index(12));

  auto r = asset_apply(s);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["message"], "Asset update applied.");
  EXPECT_EQ((*r)["source"], "downloaded");
  EXPECT_EQ((*r)["activeGeneration"], 13);
  EXPECT_EQ((*r)["activeLabel"], "Gen 13");
  EXPECT_EQ((*r)["updateAvailable"], false);
  EXPECT_EQ((*r)["pendingGeneration"], nullptr);
  // An applied bundle is on trial: confirm.json names 13 until asset_ready removes it, and
  // active.json keeps 12 as the bundle to fall back to.
  EXPECT_EQ(read_file(root() / "confirm.json"), confirm_text(13));
  EXPECT_EQ(read_file(root() / "active.json"), record_text(13, 12));
  EXPECT_FALSE(fs::exists(root() / "next.json"));
  // Folder 11 is gone because the new active record names just 13 and its previous 12, while the
  // old record named 12 and 11.
  EXPECT_EQ(list_dir(root() / "versions"), (std::vector<std::string>{"12", "13"}));
  EXPECT_EQ(serve(), testing::bundle_index(13)) << "the next request comes from the new bundle";

  // Confirmation of another generation changes nothing.
  write_file(root() / "confirm.json", confirm_text(14));
  // The active generation is 13 and the file names 14, so asset_ready must leave it: a
  // confirmation is cleared only by the generation it names.
  EXPECT_EQ(asset_ready(s)["activeGeneration"], 13);
  EXPECT_EQ(read_file(root() / "confirm.json"), confirm_text(14));

  write_file(root() / "confirm.json", confirm_text(13));
  Json ready = asset_ready(s);
  EXPECT_EQ(ready["message"], "You are up to date.");
  EXPECT_FALSE(fs::exists(root() / "confirm.json"));

  // Confirmed: the next start keeps it.
  auto again = AssetStore::init(tmp_.path());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ((*again)->active()->generation, 13u);
  EXPECT_EQ((*again)->active()->previous->generation, 12u);
}

TEST_F(AssetCommands, UnconfirmedApplyIsRolledBackAtTheNextStart) {
  AssetStore& s = start_with_staged_13();
  ASSERT_TRUE(asset_apply(s).ok());
  auto again = AssetStore::init(tmp_.path());
  ASSERT_TRUE(again.ok());
  // confirm.json still names the active 13 at this start, so init goes back to 12. Apply has
  // already removed next.json, so 13 is not promoted again, and the restored record has no
  // previous of its own.
  EXPECT_EQ((*again)->active()->generation, 12u);
  EXPECT_EQ((*again)->active()->previous, std::nullopt);
  EXPECT_FALSE(fs::exists(root() / "confirm.json"));
}

TEST_F(AssetCommands, ReadyWithoutConfirmationChangesNothing) {
  make_bundle(root(), 12);
  write_file(root() / "active.json", record_text(12));
  AssetStore& s = start();
  auto before = snapshot(root());
  EXPECT_EQ(asset_ready(s)["activeGeneration"], 12);
  EXPECT_EQ(snapshot(root()), before);
}

TEST_F(AssetCommands, ApplyFailureKeepsTheActiveRecordAndTheStagedOne) {
  // The two cases show the order of writes in asset_apply. Blocking confirm.tmp stops it before
  // anything is written; blocking active.tmp stops it with confirm.json already on disk, so the
  // confirmation comes first.
  struct Case {
    const char* blocked_tmp;
    bool confirm_written;
  };
  for (const Case c : {Case{"confirm.tmp", false}, Case{"active.tmp", true}}) {
    SCOPED_TRACE(c.blocked_tmp);
    TempDir tmp;
    const fs::path r = tmp.path() / "web-assets";
    for (std::uint64_t g : {11, 12}) make_bundle(r, g);
    write_file(r / "active.json", record_text(12, 11));
    auto store = AssetStore::init(tmp.path());
    ASSERT_TRUE(store.ok());
    make_bundle(r, 13);
    write_file(r / "next.json", record_text(13, 12));
    // A folder under the name of the temporary file makes opening it for writing fail. It is
    // created after init, so the start itself is not disturbed.
    fs::create_directories(r / c.blocked_tmp);

    auto result = asset_apply(**store);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "could not write state: Is a directory");
    // The record in memory must stay at 12 together with the file, or the store would serve a
    // bundle that the disk does not name.
    EXPECT_EQ((*store)->active()->generation, 12u);
    EXPECT_EQ(read_file(r / "active.json"), record_text(12, 11));
    EXPECT_EQ(read_file(r / "next.json"), record_text(13, 12));
    EXPECT_EQ(fs::exists(r / "confirm.json"), c.confirm_written);

    // The next start drops the stray confirmation and promotes the staged bundle.
    fs::remove(r / c.blocked_tmp);
    auto again = AssetStore::init(tmp.path());
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ((*again)->active()->generation, 13u);
    // In both cases this confirmation comes from the promotion at start, since 13 is on trial
    // again.
    EXPECT_EQ(read_file(r / "confirm.json"), confirm_text(13));
  }
}

// Stop `asset_apply` after every single change to the disk (a write also in
// its middle), then start again: the store serves a complete bundle and its
// files agree with what it serves.
TEST(AssetCommandsCrash, ApplyStoppedAfterAnyChange) {
  testing::crash_at_every_change(
      [](const fs::path& data) {
        for (std::uint64_t g : {11, 12}) make_bundle(data / "web-assets", g);
        write_file(data / "web-assets" / "active.json", record_text(12, 11));
      },
      [](const fs::path& data, std::shared_ptr<testing::CrashingFileOps> ops) {
        // The file operations are disarmed for init, so the stops fall within asset_apply and not
        // in the start-up before it.
        ops->armed = false;
        auto store = AssetStore::init(data, "1.0.4", ops);
        ASSERT_TRUE(store.ok()) << store.error();
        make_bundle(data / "web-assets", 13);  // what a check leaves behind
        write_file(data / "web-assets" / "next.json", record_text(13, 12));
        ops->armed = true;
        auto applied = asset_apply(**store);
        ASSERT_TRUE(applied.ok()) << applied.error();
        EXPECT_EQ((*applied)["activeGeneration"], 13);
      },
      {12, 13}, 6);
}

}  // namespace asset_commands_test
}  // namespace tillro::assets
