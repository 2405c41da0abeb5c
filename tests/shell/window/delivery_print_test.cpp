// The order sheet and the delivery note of a delivery in the real window
// against the stand-in: the manager enters a delivery from the seeded
// supplier with a price list, and the store's print action sends each
// document through the print pipeline to ~/tillro under the supplier's name
// and the day, on portrait A4. The note carries the prices, the order sheet
// none.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/pdf_info.h"
#include "support/stand_in_window.h"

namespace tillro {
namespace delivery_print_test {

namespace fs = std::filesystem;
using testing::kPageStore;
using testing::pdf_info;
using testing::pdf_text;

constexpr const char* kManagerPin = "3690";

const std::string kShopStore = testing::business_store(2, "shop");

// A delivery of 4 of the first product at 123.50 for Best Supplies & Co. in
// the live session, dated 2 March 2026.
const std::string kEnterDelivery = kShopStore + R"(
  const best = [...shop.suppliers.values()].find((x) => x.name === 'Best Supplies & Co.');
  const product = [...shop.products.values()].find((p) => p.enabled);
  const d = shop.supplier;
  d.selectedSessionId = shop.activeSession.session;
  d.selectedDeliveryId = 0;
  d.selectedDate = '2026-03-02';
  d.searchQuery = '';
  d.filterStatus = 'all';
  d.activeSupplier = best.id;
  shop.SUPPLIER_HANDLE_SUPPLIER_CHANGE();
  shop.SUPPLIER_UPDATE_ITEM_QUANTITY(product.id, '4');
  shop.SUPPLIER_UPDATE_ITEM_BUY(product.id, '123.5');
  return product.name)";

class DeliveryPrint : public testing::StandInWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("tillro-delivery-print")); }
};

TEST_F(DeliveryPrint, NoteAndOrderSheetArePortraitA4UnderTheSuppliersName) {
  ASSERT_NO_FATAL_FAILURE(sign_in(kManagerPin, kShopStore + "return !!shop && shop.suppliers instanceof Map && shop.suppliers.size > 5 && shop.products.size > 0"));
  const Json product = js(kEnterDelivery);
  ASSERT_TRUE(product.is_string()) << product.dump();
  const fs::path folder = fs::path(g_getenv("HOME")) / "tillro";

  struct Case {
    const char* mode;
    const char* file;
    const char* heading;
    bool priced;
  };
  for (const Case& c : {Case{"full", "Delivery_Best_Supplies___20260302.pdf", "DELIVERY NOTE", true},
                        Case{"order", "Order_Best_Supplies___20260302.pdf", "ORDER SHEET", false}}) {
    SCOPED_TRACE(c.mode);
    const fs::path pdf = folder / c.file;
    ASSERT_TRUE(print_to(kShopStore + "shop.SUPPLIER_PRINT_DELIVERY('" + c.mode + "'); return true", pdf)) << pdf;
    const auto info = pdf_info(pdf.string());
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.width, 595.28, 0.6);
    EXPECT_NEAR(info.height, 841.89, 0.6);
    const std::string text = pdf_text(pdf.string());
    EXPECT_NE(text.find(c.heading), std::string::npos) << text;
    EXPECT_NE(text.find("Best Supplies & Co."), std::string::npos) << text;
    EXPECT_NE(text.find(product.get<std::string>()), std::string::npos) << text;
    // 4 at 123.50 make 494.00: shown on the note, on neither line nor total of the order sheet.
    EXPECT_EQ(text.find("123.50") != std::string::npos, c.priced) << text;
    EXPECT_EQ(text.find("494.00") != std::string::npos, c.priced) << text;
    EXPECT_EQ(text.find("Main Menu"), std::string::npos) << text;
  }
}

}  // namespace delivery_print_test
}  // namespace tillro
