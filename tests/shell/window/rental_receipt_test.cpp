// A rent receipt printed from the real window against the stand-in: " Print "
// on an assigned payment of Riverside Apartments leaves one A4 PDF,
// ~/tillro/RENTAL_RECEIPT_RPT-<id>.pdf, whose text holds the heading, the
// receipt number and the amount in shillings.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pdf_info.h"
#include "support/stand_in_window.h"

namespace tillro {
namespace rental_receipt_test {

namespace fs = std::filesystem;
using testing::kPageStore;
using testing::pdf_info;
using testing::pdfs_in;
using testing::pdf_text;

class RentalReceipt : public testing::StandInWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("tillro-rent-receipt")); }
};

TEST_F(RentalReceipt, PrintLeavesOneA4ReceiptWithItsNumberAndAmount) {
  ASSERT_NO_FATAL_FAILURE(sign_in());

  // Riverside Apartments' payments of all time, then the newest one's receipt.
  js("document.querySelector('[data-testid=menu-tile][data-business=\"3\"]').click(); return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-entry][data-id=payments] button'); b?.click(); return !!b", true), true);
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=time-filter-alltime]'); b?.click(); return !!b", true), true);
  ASSERT_EQ(until("return !!document.querySelector('[data-testid^=print-]')", true), true);
  const long id = std::stol(js("return document.querySelector('[data-testid^=print-]').dataset.testid.slice('print-'.length)").get<std::string>());
  const std::string amount = js(std::string(kPageStore) +
      "const p = s.business.getBusiness(3).payments.get(" + std::to_string(id) + ");"
      "return new Intl.NumberFormat('en-KE', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(p.amount)").get<std::string>();

  const fs::path folder = fs::path(g_getenv("HOME")) / "tillro";
  const std::string number = "RPT-" + std::to_string(id);
  const fs::path pdf = folder / ("RENTAL_RECEIPT_" + number + ".pdf");
  ASSERT_TRUE(print_to("document.querySelector('[data-testid=print-" + std::to_string(id) + "]').click(); return true", pdf)) << pdf;
  EXPECT_EQ(pdfs_in(folder), std::vector<fs::path>{pdf});

  const auto info = pdf_info(pdf.string());
  ASSERT_GT(info.pages, 0) << pdf;
  EXPECT_NEAR(info.width, 595.28, 0.5);
  EXPECT_NEAR(info.height, 841.89, 0.5);

  const std::string text = pdf_text(pdf.string());
  for (const std::string& want : {std::string("PAYMENT RECEIPT"), number, "KES " + amount})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

}  // namespace rental_receipt_test
}  // namespace tillro
