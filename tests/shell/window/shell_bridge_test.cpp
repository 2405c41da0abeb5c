// The web client drives the real shell end to end, against the stand-in
// service: sign-in, a web bundle published and broadcast while the page
// runs (applied, reloaded onto, confirmed), two queued print jobs that
// become two PDFs in ~/tillro in order, and a document saved from the page.
//
// The page can only reach the service host the build names (its security
// policy lists exactly that host), so the stand-in runs on the local
// profile's port; a test that finds the port taken waits for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_config.h"
#include "support/pdf_info.h"
#include "support/stand_in_window.h"

namespace tillro {
namespace shell_bridge_test {

namespace fs = std::filesystem;
using testing::kPageStore;
using testing::pdf_info;
using testing::run_tool;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShellBridge : public testing::StandInWindowTest {
 protected:
  void SetUp() override {
    port_ = testing::profile_port();
    data_dir_ = fs::path(g_get_user_data_dir()) / tillro::build::kIdentifier;
    fs::remove_all(data_dir_ / "web-assets");
    ASSERT_NO_FATAL_FAILURE(open("tillro-bridge"));
  }

  Json call(const std::string& cmd) {
    return js("return window.__TILLRO_SHELL__.invoke(" + Json(cmd).dump() + ", {})");
  }

  // A web client for the stand-in with a file that only this bundle has: the
  // client `make web` built for this profile (the one the shell embeds), copied.
  fs::path new_web_build(const std::string& marker) {
    const fs::path built = fs::path(testing::source_dir()) / "build/web", dir = work_ / "web";
    if (!fs::exists(built / "index.html")) throw std::runtime_error("no built web client in " + built.string());
    fs::copy(built, dir, fs::copy_options::recursive);
    testing::write_file(dir / "bundle-marker.txt", marker);
    return dir;
  }

  std::string served(const std::string& path) {
    Json r = js("const res = await fetch(" + Json(path).dump() + ", { cache: 'no-store' }); return res.ok ? await res.text() : 'HTTP ' + res.status");
    return r.is_string() ? r.get<std::string>() : r.dump();
  }

  fs::path data_dir_;
  int port_ = 0;
};

TEST_F(ShellBridge, TheClientDrivesTheShellEndToEnd) {
  ASSERT_NO_FATAL_FAILURE(sign_in());
  ASSERT_EQ(call("asset_status")["source"], "baseline");

  // --- a web bundle published and broadcast while the page runs
  const fs::path web = new_web_build("Web Beta");
  run_tool({"node", "build/peer-publish-assets.mjs", web.string(), "--feed-dir", (work_ / "feed").string(), "--host",
            "127.0.0.1:" + std::to_string(port_), "--label", "Web Beta"});
  js("window.__beforeUpdate = true; return true");
  // The announcement may meet the page's own first check still running, which
  // drops it; an administrator would broadcast again, and so does the test.
  bool reloaded = false;
  for (int attempt = 0; attempt < 6 && !reloaded; ++attempt) {
    peer_->control("asset-version 1 broadcast");
    reloaded = h_->poll(
        [&] {
          Json r = js("return window.__beforeUpdate === undefined && document.readyState === 'complete'");
          return r == true;
        },
        5000);
  }
  ASSERT_TRUE(reloaded) << "the page never reloaded onto the broadcast bundle";
  EXPECT_EQ(served("/bundle-marker.txt"), "Web Beta");
  // The reloaded page confirms the bundle, so the next start keeps it.
  ASSERT_EQ(until(std::string(kPageStore) + "return s?.device.appReady === true", true), true);
  h_->wait_until([&] { return !fs::exists(data_dir_ / "web-assets/confirm.json"); }, 15000);
  EXPECT_FALSE(fs::exists(data_dir_ / "web-assets/confirm.json"));
  Json status = call("asset_status");
  EXPECT_EQ(status["source"], "downloaded");
  EXPECT_EQ(status["activeGeneration"], 1);
  EXPECT_EQ(status["activeLabel"], "Web Beta");
  EXPECT_EQ(status["updateAvailable"], false);
  // Still signed in after the reload.
  EXPECT_EQ(until("return !!document.querySelector('[data-testid=staff-shell]')", true), true);

  // --- two print jobs queued back to back
  js("window.__toasts = [];"
     "const seen = () => {"
     "  const t = document.querySelector('[data-testid=download-toast-message]')?.textContent ?? '';"
     "  if (t && window.__toasts[window.__toasts.length - 1] !== t) window.__toasts.push(t);"
     "};"
     "new MutationObserver(seen).observe(document.body, { subtree: true, childList: true, characterData: true });"
     "return true");
  watch("generating", "document.body.textContent.includes('Generating Document')");
  Json queued = js(std::string(kPageStore) +
                   "s.printer.printDocument('invoice', 'Invoice 12.pdf', 0, 0, { no: 12 });"
                   "s.printer.printDocument('stocksheet', 'Stock Sheet.pdf', 7, 1, { no: 3 });"
                   "return [s.printer.currentPrintItem, s.printer.printJobs.length]");
  EXPECT_EQ(queued, Json::parse(R"(["invoice", 1])"));
  EXPECT_EQ(until(seen("generating"), true), true);

  const fs::path docs = fs::path(g_getenv("HOME")) / "tillro";
  const fs::path invoice = docs / "Invoice 12.pdf", sheet = docs / "Stock Sheet.pdf";
  ASSERT_TRUE(h_->wait_until([&] { return fs::exists(invoice) && fs::exists(sheet); }, 90000))
      << "PDFs in ~/tillro: " << (fs::exists(invoice) ? "invoice " : "") << (fs::exists(sheet) ? "sheet" : "");
  ASSERT_EQ(until(std::string(kPageStore) + "return s.printer.currentJobState === 0 && !document.getElementById('printMe')", true),
            true);
  // In order: the second print started only after the first was written.
  EXPECT_LE(fs::last_write_time(invoice), fs::last_write_time(sheet));
  const auto letter = pdf_info(invoice.string()), a4 = pdf_info(sheet.string());
  EXPECT_NEAR(letter.width, 612, 0.5);
  EXPECT_NEAR(letter.height, 792, 0.5);
  EXPECT_NEAR(a4.width, 842, 0.5);  // A4 landscape
  EXPECT_NEAR(a4.height, 595, 0.5);
  Json toasts = js("return window.__toasts");
  EXPECT_EQ(toasts, Json::parse(R"(["Preparing document…", "Saved to ~/tillro", "Preparing document…", "Saved to ~/tillro"])"))
      << toasts.dump();

  // --- a document saved from the page
  js("window.__log = []; const t0 = performance.now();"
     "new MutationObserver(() => window.__log.push([Math.round(performance.now() - t0),"
     "  document.querySelector('[data-testid=download-toast-message]')?.textContent ?? null]))"
     ".observe(document.body, { subtree: true, childList: true, characterData: true }); return true");
  Json saved = js("const app = document.querySelector('#app').__vue_app__;"
                  "return await app.config.globalProperties.$saveDocument({ fileName: 'notes.txt',"
                  "  data: new TextEncoder().encode('Karibu'), mimeType: 'text/plain' })");
  EXPECT_EQ(saved, "saved");
  EXPECT_EQ(until("return document.querySelector('[data-testid=download-toast-message]')?.textContent", "Saved to ~/tillro"),
            "Saved to ~/tillro")
      << js("return [location.href, window.__log]").dump();
  EXPECT_EQ(read_text(docs / "notes.txt"), "Karibu");
}

}  // namespace shell_bridge_test
}  // namespace tillro
