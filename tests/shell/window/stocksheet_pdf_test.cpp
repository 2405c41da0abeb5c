// The stock sheet's "Pdf" in the real window against the stand-in: the
// manager opens today's sheet, presses the button, and the shell prints the
// counting sheet to ~/tillro/stocksheet-<date text>-<session>.pdf on
// landscape A4, reading "STOCKSHEET".
#include <glib.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "support/pdf_info.h"
#include "support/stand_in_window.h"

namespace tillro {
namespace stocksheet_pdf_test {

namespace fs = std::filesystem;
using testing::kPageStore;
using testing::pdf_info;
using testing::pdf_text;

constexpr int kShop = 2;

// "Thu Jan 15 2026" of a "YYYY-MM-DD ..." local date-time text, as the page's dates name a day.
std::string date_text(const std::string& started) {
  std::tm tm{};
  tm.tm_year = std::stoi(started.substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(started.substr(5, 2)) - 1;
  tm.tm_mday = std::stoi(started.substr(8, 2));
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  std::mktime(&tm);
  char out[32];
  std::strftime(out, sizeof out, "%a %b %d %Y", &tm);
  return out;
}

class StocksheetPdf : public testing::StandInWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("tillro-stocksheet-pdf")); }
};

TEST_F(StocksheetPdf, PdfButtonPrintsTheSessionSheetOnLandscapeA4) {
  ASSERT_NO_FATAL_FAILURE(sign_in("3690"));
  const std::string shop = std::string(kPageStore) + "const b = s.business.getBusiness(" + std::to_string(kShop) + ");";
  js(std::string(kPageStore) + "app.config.globalProperties.$router.push('/pos/" + std::to_string(kShop) + "/inventory/stocksheets'); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=\"stock-pdf\"]')", Json(true)), Json(true));

  const Json session = js(shop + "const x = b.sessions.get(b.stocksheet.selectedSessionId); return { id: x.id, started: x.started }");
  ASSERT_TRUE(session.is_object()) << session.dump();
  const std::string name = "stocksheet-" + date_text(session["started"].get<std::string>()) + "-" +
                           std::to_string(session["id"].get<int>()) + ".pdf";
  const fs::path pdf = fs::path(g_getenv("HOME")) / "tillro" / name;
  ASSERT_TRUE(print_to("document.querySelector('[data-testid=\"stock-pdf\"]').click(); return true", pdf)) << pdf;

  const auto info = pdf_info(pdf.string());
  EXPECT_NEAR(info.width, 841.89, 0.6);
  EXPECT_NEAR(info.height, 595.28, 0.6);
  const std::string text = pdf_text(pdf.string());
  EXPECT_NE(text.find("STOCKSHEET"), std::string::npos) << text;
  EXPECT_NE(text.find("Fresh Milk 500ml"), std::string::npos) << text;
  EXPECT_EQ(text.find("Main Menu"), std::string::npos) << text;
}

}  // namespace stocksheet_pdf_test
}  // namespace tillro
