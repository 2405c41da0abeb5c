// A former tenant's statement printed from the real window against the
// stand-in: "Print PDF" on Grace Atieno's profile (she left unit A3 on
// 20 March 2024 owing 22,500) leaves one A4 PDF,
// ~/tillro/TenantStatement_Grace_Atieno_<today>.pdf, whose text holds the
// title, her last month and the amount due.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "build_config.h"
#include "support/peer_process.h"
#include "support/window_harness.h"

namespace tillro {
namespace {

namespace fs = std::filesystem;
using testing::PeerOptions;
using testing::PeerProcess;
using testing::production_context;
using testing::run_tool;
using testing::WindowHarness;

int profile_port() {
  const std::string host = tillro::build::kServiceHost;
  return std::stoi(host.substr(host.rfind(':') + 1));
}

constexpr const char* kStore =
    "const app = document.querySelector('#app')?.__vue_app__;"
    "const s = app?.config.globalProperties.$pinia?._s.get('tlrState');";

// Today's local date, as the statement's file name carries it.
std::string local_day() {
  GDateTime* now = g_date_time_new_now_local();
  gchar* text = g_date_time_format(now, "%Y-%m-%d");
  std::string day = text;
  g_free(text);
  g_date_time_unref(now);
  return day;
}

std::vector<fs::path> pdfs_in(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".pdf") out.push_back(e.path());
  return out;
}

class TenantStatement : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::path(g_get_tmp_dir()) / ("tillro-rentals-" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    peer_ = std::make_unique<PeerProcess>(PeerOptions{.port = profile_port(), .feed_dir = work_ / "feed", .console = true});
    h_ = std::make_unique<WindowHarness>(production_context());
    ASSERT_TRUE(h_->setup().ok());
    ASSERT_TRUE(h_->wait_for_page([](const std::string& u) { return u.starts_with("tillro://localhost/"); }));
  }
  void TearDown() override {
    h_.reset();
    peer_.reset();
    fs::remove_all(work_);
  }

  Json js(const std::string& body, int timeout_ms = 20000) {
    auto r = h_->run_js("window.dispatchEvent(new Event('velto:activity'));\n" + body, timeout_ms);
    if (!r.ok()) return "error: " + r.error();
    return Json::parse(r.value());
  }

  Json until(const std::string& body, const Json& want, int timeout_ms = 30000) {
    Json last;
    h_->wait_until(
        [&] {
          last = js(body);
          return last == want;
        },
        timeout_ms);
    return last;
  }

  fs::path work_;
  std::unique_ptr<PeerProcess> peer_;
  std::unique_ptr<WindowHarness> h_;
};

TEST_F(TenantStatement, PrintPdfLeavesOneA4StatementWithTheAmountDue) {
  js("localStorage.setItem('tillro.businessCode', '4500'); location.replace('/index.html'); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=pin-form]')", true), true);
  js("for (const d of '2580') document.querySelector(`[data-testid=key-${d}]`).click();"
     "document.querySelector('[data-testid=sign-in-submit]').click(); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=staff-shell]')", true), true);
  ASSERT_EQ(until(std::string(kStore) + "return s?.device.appReady === true", true), true);

  // Riverside Apartments' tenants, every status, then the former tenant's profile.
  js("document.querySelector('[data-testid=menu-tile][data-business=\"3\"]').click(); return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-entry][data-id=tenants] button'); b?.click(); return !!b", true), true);
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=tenant-row]')", true), true);
  js(std::string(kStore) + "s.business.getBusiness(3).tenantSelectedStatus = 'all'; return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=view-15]'); b?.click(); return !!b", true), true);
  ASSERT_EQ(until("return document.querySelectorAll('[data-testid=statement-row]').length", 4), 4);

  const fs::path folder = fs::path(g_getenv("HOME")) / "tillro";
  const fs::path pdf = folder / ("TenantStatement_Grace_Atieno_" + local_day() + ".pdf");
  js("document.querySelector('[data-testid=print-statement]').click(); return true");
  // The print is renamed into place once written: the name appearing means it is whole.
  ASSERT_TRUE(h_->wait_until([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 90000)) << pdf;
  EXPECT_EQ(pdfs_in(folder), std::vector<fs::path>{pdf});

  const std::string info = run_tool({"pdfinfo", pdf.string()});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) << info;
  EXPECT_NEAR(std::stod(m[1]), 595.28, 0.5) << info;
  EXPECT_NEAR(std::stod(m[2]), 841.89, 0.5) << info;

  const std::string text = run_tool({"pdftotext", "-layout", pdf.string(), "-"});
  for (const char* want : {"TENANT STATEMENT", "Mar 2024", "AMOUNT DUE", "KES 22,500"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

}  // namespace
}  // namespace tillro
