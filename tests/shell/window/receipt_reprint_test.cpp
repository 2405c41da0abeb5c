// A reprint at the till, end to end: the cashier signs in against the
// stand-in, asks for a seeded ticket's receipt again, and the web client
// prints the receipt the service sends from its receipt frame; with GTK's
// file printer kept, the shell turns each into a PDF in ~/tillro, in order,
// without a dialog.
//
// The page can only reach the service host the build names, so the stand-in
// runs on the local profile's port; a test that finds the port taken waits.
#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/print_pdf.h"
#include "documents/receipt_print.h"
#include "support/pdf_info.h"
#include "support/receipt_window.h"

namespace tillro::documents {
namespace receipt_reprint_test {

namespace fs = std::filesystem;
using testing::pdf_info;
using testing::pdf_text;
using testing::kPageStore;
using testing::WindowHarness;

constexpr int kShop = 2;  // Duka Kuu Supermarket
constexpr const char* kCashierPin = "1470";

const std::string kShopStore = testing::business_store(kShop, "shop");

class ReceiptReprint : public testing::ReceiptWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_with_receipt_printer("tillro-reprint")); }

  void sign_in_as_cashier() {
    sign_in(kCashierPin, kShopStore + "return !!shop && shop.tickets instanceof Map && shop.tickets.size > 0");
  }

  int dialogs_open() {
    int n = 0;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) n += GTK_IS_PRINT_UNIX_DIALOG(l->data) ? 1 : 0;
    g_list_free(all);
    return n;
  }

  // Reprints a ticket and returns what the client's receipt frame showed:
  // the receipt number, the lines' names and the total. The frame is read in
  // its load, right after the client filled it.
  Json reprint(long ticket) {
    return js(kShopStore + testing::receipt_shown_after("shop.API_REPRINT_TICKET(" + std::to_string(ticket) + ");"), 60000);
  }

};

TEST_F(ReceiptReprint, EachReprintOfASeededTicketIsOneNarrowPdfInOrder) {
  ASSERT_NO_FATAL_FAILURE(sign_in_as_cashier());
  // A cashier may reprint only their own tickets.
  Json ids = js(kShopStore +
                "return [...shop.tickets.values()].filter((t) => t.uid === s.business.adminUser.id).map((t) => t.id)"
                ".sort((a, b) => b - a).slice(0, 2)");
  ASSERT_TRUE(ids.is_array() && ids.size() == 2) << ids.dump();
  const std::string page = js("return document.body.innerText.trim()").get<std::string>();
  const std::string page_line = page.substr(0, page.find('\n'));
  ASSERT_FALSE(page_line.empty());

  std::vector<Json> shown;
  int dialogs_seen = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    shown.push_back(reprint(ids[i].get<long>()));
    ASSERT_TRUE(shown.back().is_object()) << shown.back().dump();
    ASSERT_TRUE(h_->wait_until([&] {
      dialogs_seen += dialogs_open();
      return outcomes_.size() > i;
    }, 60000));
    ASSERT_EQ(outcomes_[i].kind, ReceiptOutcome::Kind::SavedToFile) << outcomes_[i].detail;
  }
  EXPECT_EQ(dialogs_seen, 0);

  const fs::path docs = fs::path(home_) / "tillro";
  const std::string names[] = {"Receipt.pdf", "Receipt (2).pdf"};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string path = (docs / names[i]).string();
    EXPECT_EQ(outcomes_[i].detail, path);
    auto info = pdf_info(path);
    EXPECT_EQ(info.pages, 1) << names[i];
    EXPECT_NEAR(info.width, 226.8, 0.5) << names[i];
    const std::string text = pdf_text(path);
    const Json& receipt = shown[i];
    EXPECT_NE(text.find(receipt["number"].get<std::string>()), std::string::npos) << receipt.dump() << "\n" << text;
    ASSERT_FALSE(receipt["lines"].empty()) << receipt.dump();
    for (const auto& line : receipt["lines"]) {
      // "✓ name"; a long name wraps in the PDF, but its first two words
      // stay together.
      std::string name = line.get<std::string>();
      name = name.substr(name.find(' ') + 1);
      const std::string head = name.substr(0, name.find(' ', name.find(' ') + 1));
      EXPECT_NE(text.find(head), std::string::npos) << head << "\n" << text;
    }
    EXPECT_NE(text.find(receipt["total"].get<std::string>()), std::string::npos) << receipt.dump() << "\n" << text;
    EXPECT_EQ(text.find(page_line), std::string::npos) << "the app's page got printed:\n" << text;
  }
}

}  // namespace receipt_reprint_test
}  // namespace tillro::documents
