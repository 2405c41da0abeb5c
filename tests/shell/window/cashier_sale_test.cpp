// A cash sale at the till, end to end in the real window: the cashier signs
// in against the stand-in, opens Kiosk / Cashier, taps two products, pays
// cash through the tender panel and checks out; the receipt the service
// sends is printed from the client's receipt frame and, with GTK's file
// printer kept, becomes one 80 mm wide PDF in ~/tillro with the sale's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/print_pdf.h"
#include "documents/receipt_print.h"
#include "support/pdf_info.h"
#include "support/receipt_window.h"

namespace tillro::documents {
namespace cashier_sale_test {

namespace fs = std::filesystem;
using testing::pdf_info;
using testing::pdf_text;
using testing::kPageStore;
using testing::WindowHarness;

constexpr int kShop = 2;  // Duka Kuu Supermarket
constexpr const char* kCashierPin = "1470";

const std::string kShopStore = testing::business_store(kShop, "shop");

// Presses a control of the page, found by its selector.
std::string press(const std::string& selector) {
  return "document.querySelector('" + selector + "').click();";
}

class CashierSale : public testing::ReceiptWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_with_receipt_printer("tillro-cashier")); }
};

TEST_F(CashierSale, ACashSaleThroughThePagePrintsOneNarrowReceiptPdf) {
  ASSERT_NO_FATAL_FAILURE(sign_in(kCashierPin, kShopStore + "return !!shop && shop.products instanceof Map && shop.products.size > 0"));
  js(std::string(kPageStore) + "app.config.globalProperties.$router.push('/pos/" + std::to_string(kShop) + "/kiosk/cashier'); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=\"product-tile\"][data-product=\"201\"]')", Json(true)), Json(true));

  // Fresh Milk 500ml (65) and White Bread 400g (60): 125, paid with 500 cash.
  js(press("[data-testid=\"product-tile\"][data-product=\"101\"]") + press("[data-testid=\"product-tile\"][data-product=\"201\"]") +
     "return true");
  ASSERT_EQ(until("return document.querySelectorAll('[data-testid=\"cart-line\"]').length", Json(2)), Json(2));
  // A tab opens on the pointer going down, as under a finger.
  js(R"(document.querySelector('[data-testid="tab-payment"]').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
        return true)");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=\"payment-method\"][data-method=\"1\"]')", Json(true)), Json(true));
  js(press("[data-testid=\"payment-method\"][data-method=\"1\"]") + "return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=\"cash-received\"]')", Json(true)), Json(true));
  js(R"(const field = document.querySelector('[data-testid="cash-received"]');
        field.value = '500';
        field.dispatchEvent(new Event('input'));
        return true)");
  ASSERT_EQ(until("return document.querySelector('[data-testid=\"cash-apply\"]')?.disabled === false", Json(true)), Json(true));
  js(press("[data-testid=\"cash-apply\"]") + "return true");
  ASSERT_EQ(until("return document.querySelector('[data-testid=\"change-to-give\"]')?.textContent.includes('KES 375.00') ?? false",
                  Json(true)),
            Json(true));

  const std::string page = js("return document.body.innerText.trim()").get<std::string>();
  const std::string page_line = page.substr(0, page.find('\n'));

  // What the receipt frame showed, read in its load, right after the client filled it.
  Json shown = js(testing::receipt_shown_after("document.querySelector('[data-testid=\"checkout\"]').click();"), 60000);
  ASSERT_TRUE(shown.is_object()) << shown.dump();
  ASSERT_EQ(shown["lines"].size(), 2u) << shown.dump();
  ASSERT_TRUE(h_->wait_until([&] { return !outcomes_.empty(); }, 60000));
  ASSERT_EQ(outcomes_[0].kind, ReceiptOutcome::Kind::SavedToFile) << outcomes_[0].detail;

  const std::string path = (fs::path(home_) / "tillro" / "Receipt.pdf").string();
  EXPECT_EQ(outcomes_[0].detail, path);
  auto info = pdf_info(path);
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.width, 226.8, 0.5);
  const std::string text = pdf_text(path);
  EXPECT_NE(text.find(shown["number"].get<std::string>()), std::string::npos) << shown.dump() << "\n" << text;
  for (const char* name : {"Fresh Milk", "White Bread"}) EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
  EXPECT_NE(text.find(shown["total"].get<std::string>()), std::string::npos) << shown.dump() << "\n" << text;
  EXPECT_EQ(text.find(page_line), std::string::npos) << "the app's page got printed:\n" << text;
  EXPECT_EQ(outcomes_.size(), 1u);
}

}  // namespace cashier_sale_test
}  // namespace tillro::documents
