// A new web client published on the stand-in service reaches the running
// shell: the real peer/ feed and publish command, the shell's own check over
// TLS with the local profile's CA and signing key, activation, confirmation,
// and the rollback of an activation that was never confirmed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/update_check.h"
#include "build_config.h"
#include "support/peer_process.h"
#include "support/window_harness.h"

namespace tillro {
namespace bundle_update_test {

namespace fs = std::filesystem;
using testing::PeerOptions;
using testing::PeerProcess;
using testing::production_context;
using testing::run_tool;
using testing::WindowHarness;

fs::path make_temp_dir() {
  char tmpl[] = "/tmp/tillro-bundle-e2e.XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  return tmpl;
}

// A tiny web build whose every page names `marker`.
fs::path web_build(const fs::path& dir, const std::string& marker) {
  const std::string page = "<!doctype html><html><head><title>" + marker + "</title></head><body>" + marker + "</body></html>";
  testing::write_file(dir / "index.html", page);
  testing::write_file(dir / "native/setup.html", page);
  testing::write_file(dir / "assets/app.js", "window.marker = '" + marker + "';\n");
  testing::write_file(dir / "version.json", "{\"marker\":\"" + marker + "\"}");
  return dir;
}

class BundleUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = make_temp_dir();
    feed_ = work_ / "feed";
    peer_ = std::make_unique<PeerProcess>(PeerOptions{.port = 0, .feed_dir = feed_});
    // Every scenario starts from a fresh store in this process's data folder.
    data_dir_ = fs::path(g_get_user_data_dir()) / tillro::build::kIdentifier;
    fs::remove_all(data_dir_ / "web-assets");
  }
  void TearDown() override {
    h_.reset();
    peer_.reset();
    fs::remove_all(work_);
  }

  void publish(const std::string& marker) {
    run_tool({"node", "build/peer-publish-assets.mjs", web_build(work_ / marker, marker).string(), "--feed-dir",
              feed_.string(), "--host", peer_->host(), "--label", marker});
  }

  // A new instance of the application, as a restart makes one, pointed at
  // the test's peer with the local profile's key and CA.
  void start_shell() {
    h_.reset();
    h_ = std::make_unique<WindowHarness>(production_context());
    ASSERT_TRUE(h_->setup().ok());
    h_->app().state().manage(std::make_shared<assets::UpdateSource>(
        assets::UpdateSource{peer_->host(), tillro::build::kBundlePublicKey, tillro::build::kExtraCaFile}));
    ASSERT_TRUE(h_->wait_for_page([](const std::string& u) { return u.starts_with("tillro://localhost/"); }));
  }

  // Calls a shell command from the page: the answer, or the error text
  // prefixed with "error: ".
  Json call(const std::string& cmd, const std::string& args_js = "{}") {
    auto r = h_->run_js("return window.__TILLRO_SHELL__.invoke(" + Json(cmd).dump() + ", " + args_js +
                            ").then(v => ({ ok: true, v }), e => ({ ok: false, e: String(e) }))",
                        60000);
    if (!r.ok()) return "script failed: " + r.error();
    Json j = Json::parse(r.value());
    return j["ok"].get<bool>() ? j["v"] : Json("error: " + j["e"].get<std::string>());
  }

  // What the scheme server answers for a path right now.
  std::string served(const std::string& path) {
    auto r = h_->run_js("const res = await fetch(" + Json(path).dump() + ", { cache: 'no-store' }); return await res.text()");
    return r.ok() ? Json::parse(r.value()).get<std::string>() : "fetch failed: " + r.error();
  }

  void check_apply(const std::string& marker, std::uint64_t generation, bool force) {
    Json checked = call("asset_check", force ? R"({"force": true})" : "{}");
    ASSERT_TRUE(checked.is_object()) << checked.dump();
    EXPECT_EQ(checked["message"], marker + " downloaded. Applying automatically.");
    EXPECT_EQ(checked["pendingGeneration"], generation);
    EXPECT_EQ(served("/version.json").find(marker), std::string::npos);  // staged, not served yet

    Json applied = call("asset_apply");
    ASSERT_TRUE(applied.is_object()) << applied.dump();
    EXPECT_EQ(applied["message"], "Asset update applied.");
    EXPECT_EQ(applied["activeGeneration"], generation);
    EXPECT_EQ(applied["source"], "downloaded");
    EXPECT_EQ(served("/version.json"), "{\"marker\":\"" + marker + "\"}");
    EXPECT_NE(served("/pos/sales").find(marker), std::string::npos);  // route fallback of the bundle
  }

  fs::path work_, feed_, data_dir_;
  std::unique_ptr<PeerProcess> peer_;
  std::unique_ptr<WindowHarness> h_;
};

TEST_F(BundleUpdate, APublishedBundleIsStagedAppliedAndConfirmed) {
  publish("Web Alpha");
  start_shell();
  EXPECT_EQ(call("asset_status")["source"], "baseline");

  check_apply("Web Alpha", 1, false);
  EXPECT_TRUE(fs::exists(data_dir_ / "web-assets/confirm.json"));
  Json ready = call("asset_ready");
  EXPECT_EQ(ready["activeGeneration"], 1);
  EXPECT_FALSE(fs::exists(data_dir_ / "web-assets/confirm.json"));

  // The confirmed bundle is what the next start serves, first page included.
  start_shell();
  EXPECT_EQ(h_->uri(), "tillro://localhost/native/setup.html");
  auto title = h_->run_js("return document.title");
  ASSERT_TRUE(title.ok()) << title.error();
  EXPECT_EQ(title.value(), "\"Web Alpha\"");
  EXPECT_EQ(call("asset_status")["activeGeneration"], 1);
}

TEST_F(BundleUpdate, AnActivationNeverConfirmedIsRolledBackAtTheNextStart) {
  publish("Web Alpha");
  start_shell();
  check_apply("Web Alpha", 1, false);
  call("asset_ready");

  publish("Web Beta");
  // The last check answered less than 300 seconds ago: only a forced check
  // reaches the feed now.
  // Missing, null and false all mean an unforced check; anything else is
  // refused before the check runs.
  for (const char* args : {"{}", R"({"force": null})", R"({"force": false})"})
    EXPECT_EQ(call("asset_check", args)["message"], "Checked recently.") << args;
  EXPECT_EQ(call("asset_check", R"({"force": "yes"})"),
            "error: invalid args `force` for command `asset_check`: invalid type: string \"yes\", expected a boolean");
  check_apply("Web Beta", 2, true);
  // The page never confirms generation 2; the shell restarts.

  start_shell();
  Json status = call("asset_status");
  EXPECT_EQ(status["activeGeneration"], 1);
  EXPECT_EQ(status["activeLabel"], "Web Alpha");
  EXPECT_EQ(served("/version.json"), "{\"marker\":\"Web Alpha\"}");
  EXPECT_FALSE(fs::exists(data_dir_ / "web-assets/confirm.json"));
}

}  // namespace bundle_update_test
}  // namespace tillro
