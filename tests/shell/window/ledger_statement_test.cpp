// Statements and invoices of the point of sale in the real window against the
// stand-in: the manager builds the ledger of the customer whose debt came
// from a previous system and prints the statement and the detailed one, then
// prints an invoice from the invoices page; each is a PDF in ~/tillro on its
// paper, carrying its own texts.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/pdf_info.h"
#include "support/stand_in_window.h"

namespace tillro {
namespace ledger_statement_test {

namespace fs = std::filesystem;
using testing::day_text;
using testing::pdf_info;
using testing::pdf_text;

constexpr const char* kManagerPin = "3690";
// The stand-in's customer whose debt came from the previous system, and the stem of its file names.
constexpr const char* kCustomer = "Kamau & Sons (Nakuru)";
constexpr const char* kStem = "Kamau___Sons__Nakuru";

class LedgerStatement : public testing::StandInWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("tillro-ledgers")); }

  void open_sidebar(const std::string& entry, const std::string& child = "") {
    const std::string group = "document.querySelector('[data-testid=sidebar-entry][data-id=\"" + entry + "\"] button')";
    if (child.empty()) {
      ASSERT_EQ(until("const b = " + group + "; b?.click(); return !!b", true), true);
      return;
    }
    const std::string item = "document.querySelector('[data-testid=sidebar-child][data-id=\"" + entry + "/" + child + "\"] button')";
    ASSERT_EQ(until("if (!" + item + ") " + group + "?.click(); const b = " + item + "; b?.click(); return !!b", true), true);
  }

  static void expect_a4_portrait(const fs::path& pdf) {
    const auto info = pdf_info(pdf.string());
    ASSERT_GT(info.pages, 0) << pdf;
    EXPECT_NEAR(info.width, 595.28, 0.6);
    EXPECT_NEAR(info.height, 841.89, 0.6);
  }
};

TEST_F(LedgerStatement, CustomerStatementsAreA4AndAnInvoiceIsLetter) {
  ASSERT_NO_FATAL_FAILURE(sign_in(kManagerPin));
  js("document.querySelector('[data-testid=menu-tile][data-business=\"2\"]')?.click(); return true");
  ASSERT_NO_FATAL_FAILURE(open_sidebar("reports"));
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=pos-reports]')", true), true);

  // The ledger type's list opens from the keyboard, and an option is chosen the same way.
  js("const t = document.querySelector('[data-testid=ledger-type]'); t.focus();"
     "t.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })); return true");
  ASSERT_EQ(until("const o = [...document.querySelectorAll('[role=option]')].find((e) => e.textContent.trim() === 'Customer');"
                  "o?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));"
                  "return !!document.querySelector('[data-testid=ledger-search]')",
                  true),
            true);
  js("const i = document.querySelector('[data-testid=ledger-search]'); i.value = 'Kamau';"
     "i.dispatchEvent(new Event('input', { bubbles: true })); return true");
  ASSERT_EQ(until(std::string("const b = [...document.querySelectorAll('[data-testid=ledger-suggestion]')].find((e) => e.textContent.includes('") +
                      kCustomer + "')); b?.click(); return !!b",
                  true),
            true);
  js("document.querySelector('[data-testid=ledger-filter-alltime]').click(); return true");
  js("document.querySelector('[data-testid=ledger-generate]').click(); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=ledger-row][data-key=opening-debt]') && !!document.querySelector('[data-testid=print-statement]')", true), true);

  const fs::path folder = fs::path(g_getenv("HOME")) / "tillro";
  const fs::path statement = folder / (std::string("Statement_") + kStem + "_" + day_text() + ".pdf");
  ASSERT_TRUE(print_to("document.querySelector('[data-testid=print-statement]').click(); return true", statement)) << statement;
  expect_a4_portrait(statement);
  const std::string text = pdf_text(statement.string());
  for (const char* want : {"CUSTOMER STATEMENT", "B/F"}) EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;

  const fs::path detailed = folder / (std::string("DetailedStatement_") + kStem + "_" + day_text() + ".pdf");
  ASSERT_TRUE(print_to("document.querySelector('[data-testid=print-details]').click(); return true", detailed)) << detailed;
  expect_a4_portrait(detailed);

  // An invoice of today's sales, from its row's print button.
  ASSERT_NO_FATAL_FAILURE(open_sidebar("kiosk", "invoices"));
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=invoice-row]')", true), true);
  const Json first = js("return Number(document.querySelector('[data-testid=invoice-row]').dataset.id)");
  ASSERT_TRUE(first.is_number() && first.get<long>() > 0) << first.dump();
  const fs::path invoice = folder / ("INV-" + std::to_string(first.get<long>()) + ".pdf");
  ASSERT_TRUE(print_to("document.querySelector('[data-testid=invoice-row] button[title=\"Print Invoice\"]').click(); return true", invoice)) << invoice;
  const auto info = pdf_info(invoice.string());
  EXPECT_NEAR(info.width, 612, 0.6);
  EXPECT_NEAR(info.height, 792, 0.6);
  EXPECT_NE(pdf_text(invoice.string()).find("INVOICE"), std::string::npos);
}

}  // namespace ledger_statement_test
}  // namespace tillro
