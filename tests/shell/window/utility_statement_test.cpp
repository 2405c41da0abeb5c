// A water customer's statement printed from the real window against the
// stand-in: "Print Statement" on the customer's account makes
// ~/tillro/Statement_<name>_<date>.pdf, A4 portrait, holding the title, the
// customer's name and the closing balance with its DR/CR mark.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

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

// Today in UTC, as the statement's file name carries it.
std::string utc_day() {
  GDateTime* now = g_date_time_new_now_utc();
  gchar* text = g_date_time_format(now, "%Y-%m-%d");
  std::string day = text;
  g_free(text);
  g_date_time_unref(now);
  return day;
}

// The name part of the file: letters and digits kept, anything else "_", 30 at most.
std::string file_part(const std::string& name) {
  std::string out;
  for (unsigned char c : name) out += std::isalnum(c) ? static_cast<char>(c) : '_';
  return out.substr(0, 30);
}

class UtilityStatement : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::path(g_get_tmp_dir()) / ("tillro-utility-" + std::to_string(getpid()));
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

TEST_F(UtilityStatement, PrintStatementMakesAnA4PdfWithTheClosingBalance) {
  js("localStorage.setItem('tillro.businessCode', '4500'); location.replace('/index.html'); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=pin-form]')", true), true);
  js("for (const d of '2580') document.querySelector(`[data-testid=key-${d}]`).click();"
     "document.querySelector('[data-testid=sign-in-submit]').click(); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=staff-shell]')", true), true);
  ASSERT_EQ(until(std::string(kStore) + "return s?.device.appReady === true", true), true);

  // Maji Safi Water's customers, then customer 6 (who brings an opening debt) on the statement tab.
  js("document.querySelector('[data-testid=menu-tile][data-business=\"4\"]').click(); return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-entry][data-id=customers] button'); b?.click(); return !!b", true), true);
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=customer-row]')", true), true);
  js(std::string(kStore) +
     "const u = s.business.getBusiness(4); u.OPEN_UTILITY_CUSTOMER_DETAIL(6); u.actions.customerDetail.activeTab = 'statement'; return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=statement-row]')", true), true);
  const Json name = js("return document.querySelector('[data-testid=detail-name]').textContent.trim()");
  const Json closing = js("return document.querySelector('[data-testid=statement-closing]').textContent.trim()");
  const Json owed = js("return document.querySelector('[data-testid=statement-tab]').textContent.includes('Amount Owed')");
  ASSERT_TRUE(name.is_string() && closing.is_string()) << name.dump() << closing.dump();

  const std::string day = utc_day();
  js("document.querySelector('[data-testid=print-statement]').click(); return true");
  const fs::path pdf = fs::path(g_getenv("HOME")) / "tillro" / ("Statement_" + file_part(name.get<std::string>()) + "_" + day + ".pdf");
  ASSERT_TRUE(h_->wait_until([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 90000)) << pdf;
  // The print is renamed into place once written: the name appearing means it is whole.

  const std::string info = run_tool({"pdfinfo", pdf.string()});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) << info;
  EXPECT_NEAR(std::stod(m[1]), 595.28, 0.5) << info;
  EXPECT_NEAR(std::stod(m[2]), 841.89, 0.5) << info;

  const std::string text = run_tool({"pdftotext", "-layout", pdf.string(), "-"});
  EXPECT_NE(text.find("ACCOUNT STATEMENT"), std::string::npos) << text;
  EXPECT_NE(text.find(name.get<std::string>()), std::string::npos) << text;
  const std::string mark = owed == Json(true) ? " DR" : " CR";
  EXPECT_NE(text.find(closing.get<std::string>() + mark), std::string::npos) << closing << mark << "\n" << text;
}

}  // namespace
}  // namespace tillro
