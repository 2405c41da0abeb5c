/*
 * Puts bundles, state records and a compressed baseline in place for the asset tests, and replays
 * an operation with a simulated crash after each disk change. Bundle contents are generated from
 * the generation number, so the checks can rebuild the expected bytes and notice files of two
 * generations being mixed. CrashingFileOps does the real operation, then counts it and may throw.
 * crash_at_every_change catches that and hands the folder left behind to
 * expect_consistent_restart, which opens a new store on it.
 */
#include "support/asset_fixtures.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "assets/asset_store.h"
#include "assets/scheme_server.h"

namespace tillro::testing {

// mkdtemp replaces the X characters in place, so it needs the string's own writable buffer;
// afterwards templ holds the real name.
TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "tillro-test-XXXXXX").string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

// The error_code form is used because an exception leaving a destructor would end the program; a
// failed removal is ignored.
TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A missing folder sets ec at once, so the loop never runs and the result is empty. Directory
// order is unspecified, hence the sort.
std::vector<std::string> list_dir(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string bundle_index(std::uint64_t generation) {
  return "<!doctype html><title>bundle " + std::to_string(generation) + "</title>";
}

std::string bundle_script(std::uint64_t generation) {
  return "console.log('bundle " + std::to_string(generation) + "');";
}

void make_bundle(const fs::path& root, std::uint64_t generation) {
  const fs::path dir = root / "versions" / std::to_string(generation);
  write_file(dir / "index.html", bundle_index(generation));
  write_file(dir / "assets" / "app.js", bundle_script(generation));
}

// For generations 3 and 2 the outer object has label "Gen 3" and dir "versions/3", and previous
// holds generation 2, "Gen 2" and "versions/2". The nested object has no shellVersion.
std::string record_text(std::uint64_t generation, std::uint64_t previous, std::string_view shell_version) {
  auto g = std::to_string(generation);
  std::string prev = "null";
  if (previous != 0) {
    auto p = std::to_string(previous);
    prev = R"({"generation":)" + p + R"(,"label":"Gen )" + p + R"(","dir":"versions/)" + p + R"("})";
  }
  return R"({"generation":)" + g + R"(,"label":"Gen )" + g + R"(","dir":"versions/)" + g +
         R"(","shellVersion":")" + std::string(shell_version) + R"(","previous":)" + prev + "}";
}

std::string confirm_text(std::uint64_t generation) {
  return R"({"generation":)" + std::to_string(generation) + "}";
}

// Each file becomes one brotli stream appended to blob_, and its offset is the blob size before
// the append. Keys and streams are pushed together, so entry i belongs to stream i. The table is
// built last, from the finished members.
BaselineTable::BaselineTable(std::initializer_list<std::pair<const std::string, std::string>> list) {
  const std::map<std::string, std::string> files(list);  // sorted by key, as the table needs
  for (const auto& [key, bytes] : files) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
    // Passed in as the room available and changed by the encoder to the bytes really used; just
    // that many are copied to the blob.
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data()))
      throw std::runtime_error("brotli failed");
    streams_.push_back({blob_.size(), static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(bytes.size())});
    blob_.insert(blob_.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
    keys_.push_back(key);
  }
  // Runs after all keys are stored, because a growing vector moves its strings and would break any
  // view taken of them earlier.
  for (std::size_t i = 0; i < keys_.size(); ++i)
    entries_.push_back({keys_[i], static_cast<std::uint32_t>(i)});
  EmbeddedTable table{entries_, streams_, blob_, {}, {}};
  files_ = std::make_unique<EmbeddedFiles>(table, "default-src 'self';");
}

// Called after the operation, so the change that triggers the crash is already on disk. While
// disarmed nothing is counted, logged or thrown.
void CrashingFileOps::after_change(std::string what) {
  if (!armed) return;
  ++count;
  log.push_back(std::to_string(count) + " " + what);
  if (count == crash_at) throw SimulatedCrash{};
}

std::error_code CrashingFileOps::write(const fs::path& path, std::string_view bytes) {
  // This write is not counted yet, hence count + 1. Of 9 bytes just 4 are written. If the crashing
  // change is not a write, torn has no effect.
  if (armed && torn && count + 1 == crash_at) bytes = bytes.substr(0, bytes.size() / 2);
  auto ec = FileOps::write(path, bytes);
  after_change("write " + path.filename().string());
  return ec;
}

std::error_code CrashingFileOps::fsync(const fs::path& path) {
  auto ec = FileOps::fsync(path);
  after_change("fsync " + path.filename().string());
  return ec;
}

std::error_code CrashingFileOps::rename(const fs::path& from, const fs::path& to) {
  auto ec = FileOps::rename(from, to);
  after_change("rename " + from.filename().string() + " -> " + to.filename().string());
  return ec;
}

std::error_code CrashingFileOps::remove(const fs::path& path) {
  auto ec = FileOps::remove(path);
  after_change("remove " + path.filename().string());
  return ec;
}

// Counts as a single change however many files it deletes, so no crash is simulated halfway
// through.
std::error_code CrashingFileOps::remove_all(const fs::path& path) {
  auto ec = FileOps::remove_all(path);
  after_change("remove_all " + path.filename().string());
  return ec;
}

// A failed ASSERT leaves just this function, so the caller has to look for fatal failures itself.
// A confirmation file must name the served generation, which with the baseline is 0.
void expect_consistent_restart(const fs::path& data_dir, const std::vector<std::uint64_t>& allowed) {
  using namespace assets;
  auto started = AssetStore::init(data_dir);
  ASSERT_TRUE(started.ok()) << started.error();
  const AssetStore& store = **started;
  static const BaselineTable baseline({{"/index.html", "<!doctype html><title>baseline</title>"}});
  auto get = [&](const char* path) { return protocol(&store, baseline.files(), SchemeRequest{"GET", "", path}).body; };

  auto active = store.active();
  const std::uint64_t served = active ? active->generation : 0;
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), served), allowed.end()) << "served " << served;
  if (active) {
    ASSERT_TRUE(store.valid_asset_dir(active->dir));
    EXPECT_EQ(read_active_json(store.active_path()), active) << "active.json holds the record served";
    if (active->previous) {
      EXPECT_TRUE(store.valid_asset_dir(active->previous->dir)) << "the rollback target is kept";
      EXPECT_NE(active->previous->generation, served) << "a bundle cannot roll back to itself";
    }
    EXPECT_EQ(get("/"), bundle_index(served));
    EXPECT_EQ(get("/assets/app.js"), bundle_script(served));
  } else {
    EXPECT_FALSE(read_active_json(store.active_path()));
    EXPECT_EQ(get("/"), "<!doctype html><title>baseline</title>");
  }
  if (auto confirm = read_confirm_json(store.confirm_path())) {
    EXPECT_EQ(confirm->generation, served) << "a confirmation names the active bundle";
  }
}

void crash_at_every_change(const std::function<void(const fs::path& data_dir)>& lay_out,
                           const std::function<void(const fs::path& data_dir, std::shared_ptr<CrashingFileOps> ops)>& run,
                           const std::vector<std::uint64_t>& allowed, int min_changes) {
  for (bool torn : {false, true}) {
    // Has no upper limit: it ends when run finishes without reaching crash_at. Every step starts
    // from a new folder, so nothing carries over from the previous crash.
    for (int step = 1;; ++step) {
      SCOPED_TRACE(::testing::Message() << "crash after change " << step << (torn ? " (torn write)" : ""));
      TempDir tmp;
      lay_out(tmp.path());
      auto ops = std::make_shared<CrashingFileOps>();
      ops->crash_at = step;
      ops->torn = torn;
      bool crashed = false;
      try {
        run(tmp.path(), ops);
      } catch (const SimulatedCrash&) {
        crashed = true;
      }
      std::string changes;
      for (const auto& line : ops->log) changes += line + "; ";
      SCOPED_TRACE("changes made: " + changes);
      expect_consistent_restart(tmp.path(), allowed);
      // Stops at the first fatal failure, so later steps do not bury it.
      if (::testing::Test::HasFatalFailure()) return;
      if (!crashed) {
        // With five changes, steps 1 to 5 crash and step 6 completes, so step - 1 is the number of
        // changes. The minimum guards against a run that does almost nothing and passes unnoticed.
        EXPECT_GE(step - 1, min_changes);
        break;
      }
    }
  }
}

}  // namespace tillro::testing
