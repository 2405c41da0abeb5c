// Water billing in the real window against the stand-in: a meter photo taken
// with WebKit's mock camera (turned on here, for this window only), uploaded
// to the stand-in and saved with a new reading; "Print Bill" on that reading
// makes ~/tillro/WATER_BILL_INV-<id>.pdf and "Print receipt" on a payment
// makes ~/tillro/RECEIPT_<reference>.pdf, both A4.
#include <glib.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "support/pdf_info.h"
#include "support/stand_in_window.h"

namespace tillro {
namespace water_billing_test {

namespace fs = std::filesystem;
using testing::kPageStore;
using testing::pdf_info;
using testing::pdf_text;

// Script opening shared by the tests: it binds the store of business 4 to `u`, so any script that
// reads or sets `u.` must be prefixed with it. The id matches the menu tile that SetUp clicks and
// the upload folder checked in the photo's path.
const std::string kWater = testing::business_store(4, "u");

class WaterBilling : public testing::StandInWindowTest {
 protected:
  // The camera setting is handed to open() as a hook, because it has to be on the web view's
  // settings before a page asks for a camera. Each step is wrapped because a fatal failure inside
  // a helper returns from that helper alone; the wrapper stops SetUp as well.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open("tillro-water-billing", true, [](testing::WindowHarness& h) {
      h.app().on_web_view([](WebKitWebView* view) {
        webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
      });
    }));
    ASSERT_NO_FATAL_FAILURE(sign_in());
    js("document.querySelector('[data-testid=menu-tile][data-business=\"4\"]').click(); return true");
  }

  // Opens a sidebar page and waits for the element whose test id is `ready`. The click sits inside
  // the polled script: a poll that finds no button returns false, and the one that finds it clicks
  // and ends the wait, so the entry is clicked once. `id` and `ready` go unquoted into attribute
  // selectors and so must be plain CSS identifiers.
  void open_page(const std::string& id, const std::string& ready) {
    ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-entry][data-id=" + id + "] button'); b?.click(); return !!b", true), true);
    ASSERT_EQ(until("return !!document.querySelector('[data-testid=" + ready + "]')", true), true);
  }

  // Sizes are in points: 210 mm / 25.4 * 72 = 595.28 and 297 mm gives 841.89. Width and height are
  // checked separately, so a landscape sheet fails.
  static void expect_a4(const fs::path& pdf) {
    const auto info = pdf_info(pdf.string());
    ASSERT_GT(info.pages, 0) << pdf;
    EXPECT_NEAR(info.width, 595.28, 0.5);
    EXPECT_NEAR(info.height, 841.89, 0.5);
  }
};

TEST_F(WaterBilling, AMeterPhotoFromTheCameraIsSavedAndTheBillPrints) {
  ASSERT_NO_FATAL_FAILURE(open_page("readings", "utility-readings-page"));
  js("document.querySelector('[data-testid=reading-add]').click(); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=reading-editor]')", true), true);

  // Customer 42 by the picker, as typed.
  js("document.querySelector('[data-testid=customer-select-trigger]').click(); return true");
  // Setting `value` from a script fires no event, so the input event is dispatched by hand for the
  // picker to see the text.
  ASSERT_EQ(until("const i = document.querySelector('[data-testid=customer-select-search]'); if (!i) return false;"
                  "i.value = 'MS-0042'; i.dispatchEvent(new Event('input')); return true",
                  true),
            true);
  ASSERT_EQ(until("const o = document.querySelector('[data-testid=customer-select-option]'); o?.click(); return !!o", true), true);
  // The new reading is computed from this one, so it must be filled in first; a previous reading
  // of 120 gives 129 and 9 units.
  ASSERT_EQ(until("return Number(document.querySelector('[data-testid=reading-prev]').value) > 0", true), true);
  js("const i = document.querySelector('[data-testid=reading-current]');"
     "i.value = String(Number(document.querySelector('[data-testid=reading-prev]').value) + 9); i.dispatchEvent(new Event('input')); return true");
  ASSERT_EQ(until("return document.querySelector('[data-testid=reading-units]').textContent", Json("9")), Json("9"));

  // The mock camera's picture, captured, processed and uploaded.
  js("document.querySelector('[data-testid=reading-take-photo]').click(); return true");
  // A readyState of 2 means the current frame has data, and the time check shows that the stream
  // is really playing.
  ASSERT_EQ(until("const v = document.querySelector('[data-testid=reading-camera]'); return !!v && v.readyState >= 2 && v.currentTime > 0.5", true), true);
  ASSERT_EQ(until("return document.querySelector('[data-testid=reading-capture]').disabled", false), false);
  // Clicked from a timer, so that this script does not wait on the capture's work.
  js("setTimeout(() => document.querySelector('[data-testid=reading-capture]').click()); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=reading-photo-preview]')", true, 90000), true);
  // WebKitGTK's canvas gives PNG for WebP: the client writes the WebP itself.
  ASSERT_EQ(js(kWater + "return u.readingPhotoPreview.startsWith('data:image/webp;base64,UklGR')"), true);
  js("document.querySelector('[data-testid=reading-photo-upload]').click(); return true");
  ASSERT_EQ(until(kWater + "return /^\\/uploads\\/4\\/reading-\\d+-[0-9a-f]{32}\\.webp$/.test(u.utilityReadingEditor.editingItem?.photo ?? '')", true), true);
  const Json photo = js(kWater + "return u.utilityReadingEditor.editingItem.photo");
  // The stored photo, loaded back from the stand-in, is an image the window decodes: 800 pixels wide.
  ASSERT_EQ(until("return document.querySelector('[data-testid=reading-photo-stored]')?.naturalWidth ?? 0", Json(800)), Json(800));

  js("document.querySelector('[data-testid=reading-save]').click(); return true");
  // The photo's path identifies the new reading, whose id is not known yet. dump() writes it as a
  // quoted literal that the script can compare with.
  const std::string find = kWater + "const r = [...u.utilityReadings.values()].find((x) => x.photo === " + photo.dump() + ");";
  // While the store lacks the reading, `r` is undefined and the script answers -1, so the id below
  // is read only once it exists.
  ASSERT_EQ(until(find + "return r?.units ?? -1", Json(9)), Json(9));
  const int id = js(find + "return r.id").get<int>();

  ASSERT_EQ(until("return !!document.querySelector('[data-testid=reading-row][data-id=\"" + std::to_string(id) + "\"]')", true), true);
  const fs::path pdf = fs::path(g_getenv("HOME")) / "tillro" / ("WATER_BILL_INV-" + std::to_string(id) + ".pdf");
  // The selector is scoped to this reading's row, since other rows may carry the same print
  // button.
  ASSERT_TRUE(print_to("document.querySelector('[data-testid=reading-row][data-id=\"" + std::to_string(id) +
                           "\"] [data-testid=reading-print]').click(); return true",
                       pdf))
      << pdf;
  expect_a4(pdf);
  const std::string text = pdf_text(pdf.string());
  EXPECT_NE(text.find("WATER BILL"), std::string::npos) << text;
  EXPECT_NE(text.find("TOTAL DUE:"), std::string::npos) << text;
  EXPECT_NE(text.find("INV-" + std::to_string(id)), std::string::npos) << text;
}

TEST_F(WaterBilling, PrintReceiptMakesTheReceiptOfThePayment) {
  ASSERT_NO_FATAL_FAILURE(open_page("payments", "utility-payments-page"));
  // The date filter is widened so that the payments listed do not depend on the day the test runs.
  js(kWater + "u.actions.payments.dateRange.timeFilter = 'alltime'; return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=payment-row] [data-testid=payment-print]')", true), true);
  const Json reference = js("return document.querySelector('[data-testid=payment-row]').dataset.reference");
  // An empty reference would also make the last text check pass on any text, as find("") matches
  // at 0.
  ASSERT_TRUE(reference.is_string() && !reference.get<std::string>().empty()) << reference.dump();

  const fs::path pdf = fs::path(g_getenv("HOME")) / "tillro" / ("RECEIPT_" + reference.get<std::string>() + ".pdf");
  ASSERT_TRUE(print_to("document.querySelector('[data-testid=payment-row] [data-testid=payment-print]').click(); return true", pdf)) << pdf;
  expect_a4(pdf);
  const std::string text = pdf_text(pdf.string());
  EXPECT_NE(text.find("PAYMENT RECEIPT"), std::string::npos) << text;
  EXPECT_NE(text.find(reference.get<std::string>()), std::string::npos) << text;
}

}  // namespace water_billing_test
}  // namespace tillro
