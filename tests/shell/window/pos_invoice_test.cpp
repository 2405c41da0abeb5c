// A customer's ticket printed as an invoice in the real window against the
// stand-in: the manager opens a customer from Customers > Listing, views one
// of their tickets and presses "Print Invoice"; the shell prints the invoice
// to ~/tillro on Letter paper, and the PDF carries the ticket's number, the
// customer and the terms of a settled or an open ticket.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/pdf_info.h"
#include "support/stand_in_window.h"

namespace tillro {
namespace pos_invoice_test {

namespace fs = std::filesystem;
using testing::kPageStore;
using testing::pdf_info;
using testing::pdf_text;

constexpr const char* kManagerPin = "3690";
// A seeded customer who buys on credit and pays in deposits.
constexpr const char* kCustomer = "Jane Wanjiru";

class PosInvoice : public testing::StandInWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("tillro-pos-invoice")); }

  // Clicks the element the selector finds once it is there.
  void click(const std::string& selector) {
    ASSERT_EQ(until("const e = document.querySelector('" + selector + "'); e?.click(); return !!e", true), true) << selector;
  }

  // Tabs change on a pointer press or on focus, not on a click.
  void open_tab(const std::string& testid) {
    ASSERT_EQ(until("const t = document.querySelector('[data-testid=" + testid + "]'); if (!t) return false;"
                    "t.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 })); t.focus();"
                    "return t.dataset.state === 'active'",
                    true),
              true)
        << testid;
  }
};

TEST_F(PosInvoice, PrintInvoiceOfACustomersTicketIsALetterPdfInTheDocumentsFolder) {
  ASSERT_NO_FATAL_FAILURE(sign_in(kManagerPin));
  js("document.querySelector('[data-testid=menu-tile][data-business=\"2\"]')?.click(); return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-child][data-id=\"customers/listing\"] button');"
                  "if (!b) document.querySelector('[data-testid=sidebar-entry][data-id=\"customers\"] button')?.click();"
                  "b?.click(); return !!document.querySelector('[data-testid=pos-customers]')",
                  true),
            true);

  // Appended in place: GCC 12 warns falsely about a chain of + on a
  // temporary string once the headers are precompiled.
  std::string open_customer =
      "const r = [...document.querySelectorAll('[data-testid=customer-row]')].find((e) => e.textContent.includes('";
  open_customer += kCustomer;
  open_customer += "')); r?.click(); return !!document.querySelector('[data-testid=customer-view]')";
  ASSERT_EQ(until(open_customer, true), true);
  ASSERT_NO_FATAL_FAILURE(open_tab("tab-tickets"));
  // The customer's tickets come from the service on opening.
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=ticket-row]')", true), true);
  const Json id = js("return Number(document.querySelector('[data-testid=ticket-row]').dataset.id)");
  ASSERT_TRUE(id.is_number() && id.get<long>() > 0) << id.dump();
  const std::string ticket = std::to_string(id.get<long>());
  const Json settled = js(std::string(kPageStore) + "return s.business.getBusiness(2).tickets.get(" + ticket + ").status === 1");
  ASSERT_TRUE(settled.is_boolean()) << settled.dump();

  click("[data-testid=ticket-row][data-id=\"" + ticket + "\"] [data-testid=ticket-view]");
  ASSERT_EQ(until("return document.querySelector('[data-testid=ticket-title]')?.textContent", "Ticket #" + ticket + " Details"),
            "Ticket #" + ticket + " Details");

  const fs::path pdf = fs::path(g_getenv("HOME")) / "tillro" / ("INV-" + ticket + ".pdf");
  ASSERT_TRUE(print_to("document.querySelector('[data-testid=print-invoice]').click(); return true", pdf)) << pdf;
  const auto info = pdf_info(pdf.string());
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.width, 612, 0.6);
  EXPECT_NEAR(info.height, 792, 0.6);
  const std::string text = pdf_text(pdf.string());
  const std::string terms = settled.get<bool>() ? "PAID IN FULL" : "Payment due within 30 days.";
  for (const std::string& want : {std::string("INVOICE"), "INV-" + ticket, std::string(kCustomer), terms})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // Nothing of the app's own page is printed.
  EXPECT_EQ(text.find("Main Menu"), std::string::npos) << text;
  EXPECT_EQ(text.find("Print Invoice"), std::string::npos) << text;
}

}  // namespace pos_invoice_test
}  // namespace tillro
