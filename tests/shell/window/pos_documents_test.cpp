// The point-of-sale documents through the whole print pipeline in the real
// window against the stand-in: each job renders its template into the print
// area, the shell prints the view to ~/tillro on the job's paper, and the PDF
// carries the document's own texts and nothing of the app around it.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pdf_info.h"
#include "support/stand_in_window.h"

namespace tillro {
namespace pos_documents_test {

namespace fs = std::filesystem;
using testing::kPageStore;
using testing::pdf_info;
using testing::pdf_text;

struct Document {
  const char* name;
  // Script body that queues the job; `s` is the page's client store.
  std::string queue;
  const char* file;
  double width, height;  // points
  std::vector<const char*> texts;
};

const std::string kStatement =
    "{ companyName: 'Duka Kuu Supermarket', companyTagline: 'Fresh every day', companyAddress: 'Moi Avenue',"
    "  companyPhone: '0722 000 111', companyEmail: '', customer: { id: 12, name: 'Jane Wanjiru', phone: '0712 345 678' },"
    "  statementDate: '2026-01-15T09:00:00', periodStart: '2026-01-01T00:00:00', periodEnd: '2026-01-15T23:59:59',"
    "  openingBalance: 0, entries: [], totals: { totalDebit: 0, totalCredit: 0, closingBalance: 0 }, paymentMethods: {} }";

std::vector<Document> documents() {
  return {
      {"invoice through the store's print action",
       "s.business.getBusiness(2).PRINT_INVOICE({ invoiceNumber: 'INV-42', date: '2026-01-15', validThrough: '2026-02-14',"
       "  clientName: 'Jane Wanjiru', items: ["
       "    { id: '1', description: 'Fresh Milk 500ml', quantity: 1, unit: 'pcs', unitPrice: 100, amount: 100 },"
       "    { id: '2', description: 'Sugar 1kg', quantity: 1, unit: 'kg', unitPrice: 50, amount: 50 }],"
       "  tax: 0, total: 130 })",
       "INV-42.pdf", 612, 792,
       {"INVOICE", "INV-42", "Jane Wanjiru", "Fresh Milk 500ml", "Subtotal:", "KES 150.00", "Tax (16%):", "KES 0.00",
        "Discount:", "KES 20.00", "TOTAL:", "KES 130.00"}},
      {"delivery note",
       "s.printer.printDocument('delivery-note', 'Delivery 7.pdf', 7, 0, { mode: 'full', supplier: { id: 3, name: 'Bidco Kenya' },"
       "  date: '2026-01-15 10:00:00', deliveryId: 7, sessionId: 5, items: [{ productId: 11, productName: 'Cooking Oil 2l',"
       "  quantity: 6, buyPrice: 480 }], totalQuantity: 6, totalAmount: 2880 })",
       "Delivery 7.pdf", 595.28, 841.89, {"DELIVERY NOTE", "Bidco Kenya", "Cooking Oil 2l"}},
      {"customer statement",
       "s.printer.printDocument('customer-info-ledger', 'Statement Jane.pdf', 7, 0, " + kStatement + ")",
       "Statement Jane.pdf", 595.28, 841.89, {"CUSTOMER STATEMENT", "Jane Wanjiru", "Duka Kuu Supermarket"}},
      {"detailed customer statement",
       "s.printer.printDocument('customer-detail0-ledger', 'Detailed Jane.pdf', 7, 0, " + kStatement + ")",
       "Detailed Jane.pdf", 595.28, 841.89, {"DETAILED STATEMENT", "Jane Wanjiru"}},
      {"stock sheet on landscape A4",
       "s.printer.printDocument('stocksheet', 'Stocksheet 5.pdf', 7, 1, { type: 'open',"
       "  session: { id: 5, started: '2026-01-15 08:00:00' }, products: new Map(), stocksheet: { items: new Map() },"
       "  customerHolds: new Map() })",
       "Stocksheet 5.pdf", 841.89, 595.28, {"STOCKSHEET", "Session: 5"}},
  };
}

class PosDocuments : public testing::StandInWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("tillro-pos-documents")); }
};

TEST_F(PosDocuments, EachDocumentIsOnePdfOfItsPaperWithItsOwnTexts) {
  ASSERT_NO_FATAL_FAILURE(sign_in());
  const fs::path folder = fs::path(g_getenv("HOME")) / "tillro";
  for (const Document& d : documents()) {
    SCOPED_TRACE(d.name);
    const fs::path pdf = folder / d.file;
    ASSERT_TRUE(print_to(std::string(kPageStore) + d.queue + "; return true", pdf)) << pdf;

    const auto info = pdf_info(pdf.string());
    // One page: a document shorter than its paper never spills onto a blank second one.
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.width, d.width, 0.6);
    EXPECT_NEAR(info.height, d.height, 0.6);
    const std::string text = pdf_text(pdf.string());
    for (const char* want : d.texts) EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // Nothing of the app's own page is printed.
    EXPECT_EQ(text.find("Main Menu"), std::string::npos) << text;
  }
}

}  // namespace pos_documents_test
}  // namespace tillro
