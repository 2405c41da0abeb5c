// A former tenant's statement printed from the real window against the
// stand-in: "Print PDF" on Grace Atieno's profile (she left unit A3 on
// 20 March 2024 owing 22,500) leaves one A4 PDF,
// ~/tillro/TenantStatement_Grace_Atieno_<today>.pdf, whose text holds the
// title, her last month and the amount due.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pdf_info.h"
#include "support/stand_in_window.h"

namespace tillro {
namespace tenant_statement_test {

namespace fs = std::filesystem;
using testing::day_text;
using testing::kPageStore;
using testing::pdf_info;
using testing::pdfs_in;
using testing::pdf_text;

class TenantStatement : public testing::StandInWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("tillro-rentals")); }
};

TEST_F(TenantStatement, PrintPdfLeavesOneA4StatementWithTheAmountDue) {
  ASSERT_NO_FATAL_FAILURE(sign_in());

  // Riverside Apartments' tenants, every status, then the former tenant's profile.
  js("document.querySelector('[data-testid=menu-tile][data-business=\"3\"]').click(); return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-entry][data-id=tenants] button'); b?.click(); return !!b", true), true);
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=tenant-row]')", true), true);
  js(std::string(kPageStore) + "s.business.getBusiness(3).tenantSelectedStatus = 'all'; return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=view-15]'); b?.click(); return !!b", true), true);
  ASSERT_EQ(until("return document.querySelectorAll('[data-testid=statement-row]').length", 4), 4);

  const fs::path folder = fs::path(g_getenv("HOME")) / "tillro";
  const fs::path pdf = folder / ("TenantStatement_Grace_Atieno_" + day_text() + ".pdf");
  ASSERT_TRUE(print_to("document.querySelector('[data-testid=print-statement]').click(); return true", pdf)) << pdf;
  EXPECT_EQ(pdfs_in(folder), std::vector<fs::path>{pdf});

  const auto info = pdf_info(pdf.string());
  ASSERT_GT(info.pages, 0) << pdf;
  EXPECT_NEAR(info.width, 595.28, 0.5);
  EXPECT_NEAR(info.height, 841.89, 0.5);

  const std::string text = pdf_text(pdf.string());
  for (const char* want : {"TENANT STATEMENT", "Mar 2024", "AMOUNT DUE", "KES 22,500"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

}  // namespace tenant_statement_test
}  // namespace tillro
