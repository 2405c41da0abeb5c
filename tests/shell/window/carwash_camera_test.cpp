// The car wash's camera in the desktop window where no camera is connected:
// the washer signs in against the stand-in, opens New Wash and presses Take
// Photo. The page says plainly that the camera failed within seconds, closes
// the camera view and still offers a file, and the window stays responsive.
#include <gtest/gtest.h>

#include <string>

#include "support/stand_in_window.h"

namespace tillro {
namespace carwash_camera_test {

using testing::kPageStore;

constexpr int kCarWash = 7;  // Sparkle Car Wash
constexpr const char* kWasherPin = "4747";

const std::string kWashStore = testing::business_store(kCarWash, "w");

class CarwashCamera : public testing::StandInWindowTest {};

TEST_F(CarwashCamera, TakePhotoWithoutACameraSaysSoAndLeavesSelectFile) {
  ASSERT_NO_FATAL_FAILURE(open("tillro-carwash-camera", false));
  ASSERT_NO_FATAL_FAILURE(sign_in(kWasherPin));
  js("document.querySelector('[data-testid=menu-tile][data-business=\"" + std::to_string(kCarWash) + "\"]').click(); return true");
  ASSERT_EQ(until(kWashStore + "return !!w && w.washServices instanceof Map && w.washServices.size > 0", true), true);
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-entry][data-id=new-wash] button'); b?.click(); return !!b", true), true);
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=wash-take-photo]')", true), true);

  watch("failed", "[...document.querySelectorAll('[data-testid=notification-toast]')]"
                  ".some((t) => t.textContent.includes('Camera') && t.textContent.includes('Failed to access camera'))");
  js("document.querySelector('[data-testid=wash-take-photo]').click(); return true");
  // The start gives up within its own limit of 10 s; the wait leaves room for a slow machine.
  ASSERT_EQ(until(seen("failed"), true, 40000), true);
  EXPECT_EQ(until(kWashStore + "return w.cameraActive === false && !document.querySelector('[data-testid=wash-camera]')", true), true);
  EXPECT_EQ(js("return !!document.querySelector('[data-testid=wash-select-file]') && !!document.querySelector('[data-testid=wash-take-photo]')"), true);
  // The page still answers: the form takes typing after the failure.
  js("const i = document.querySelector('[data-testid=wash-name]'); i.value = 'KCA 123X'; i.dispatchEvent(new Event('input')); return true");
  EXPECT_EQ(until(kWashStore + "return w.carWashForm.name", Json("KCA 123X")), Json("KCA 123X"));
}

}  // namespace carwash_camera_test
}  // namespace tillro
