// A water customer's statement printed from the real window against the
// stand-in: "Print Statement" on the customer's account makes
// ~/tillro/Statement_<name>_<date>.pdf, A4 portrait, holding the title, the
// customer's name and the closing balance with its DR/CR mark.
#include <glib.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "support/pdf_info.h"
#include "support/stand_in_window.h"

namespace tillro {
namespace utility_statement_test {

namespace fs = std::filesystem;
using testing::day_text;
using testing::kPageStore;
using testing::pdf_info;
using testing::pdf_text;

// The name part of the file: letters and digits kept, anything else "_", 30 at most.
std::string file_part(const std::string& name) {
  std::string out;
  for (unsigned char c : name) out += std::isalnum(c) ? static_cast<char>(c) : '_';
  return out.substr(0, 30);
}

class UtilityStatement : public testing::StandInWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("tillro-utility")); }
};

TEST_F(UtilityStatement, PrintStatementMakesAnA4PdfWithTheClosingBalance) {
  ASSERT_NO_FATAL_FAILURE(sign_in());

  // Maji Safi Water's customers, then customer 6 (who brings an opening debt) on the statement tab.
  js("document.querySelector('[data-testid=menu-tile][data-business=\"4\"]').click(); return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-entry][data-id=customers] button'); b?.click(); return !!b", true), true);
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=customer-row]')", true), true);
  js(std::string(kPageStore) +
     "const u = s.business.getBusiness(4); u.OPEN_UTILITY_CUSTOMER_DETAIL(6); u.actions.customerDetail.activeTab = 'statement'; return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=statement-row]')", true), true);
  const Json name = js("return document.querySelector('[data-testid=detail-name]').textContent.trim()");
  const Json closing = js("return document.querySelector('[data-testid=statement-closing]').textContent.trim()");
  const Json owed = js("return document.querySelector('[data-testid=statement-tab]').textContent.includes('Amount Owed')");
  ASSERT_TRUE(name.is_string() && closing.is_string()) << name.dump() << closing.dump();

  const std::string day = day_text(/*utc=*/true);  // the statement names its file by the UTC day
  const fs::path pdf = fs::path(g_getenv("HOME")) / "tillro" / ("Statement_" + file_part(name.get<std::string>()) + "_" + day + ".pdf");
  ASSERT_TRUE(print_to("document.querySelector('[data-testid=print-statement]').click(); return true", pdf)) << pdf;

  const auto info = pdf_info(pdf.string());
  ASSERT_GT(info.pages, 0) << pdf;
  EXPECT_NEAR(info.width, 595.28, 0.5);
  EXPECT_NEAR(info.height, 841.89, 0.5);

  const std::string text = pdf_text(pdf.string());
  EXPECT_NE(text.find("ACCOUNT STATEMENT"), std::string::npos) << text;
  EXPECT_NE(text.find(name.get<std::string>()), std::string::npos) << text;
  const std::string mark = owed == Json(true) ? " DR" : " CR";
  EXPECT_NE(text.find(closing.get<std::string>() + mark), std::string::npos) << closing << mark << "\n" << text;
}

}  // namespace utility_statement_test
}  // namespace tillro
