// The shop's settings in the real window against the stand-in: the manager
// adds a desktop controller and "Copy command" puts the pairing command on
// the system clipboard, answering "Copied to clipboard". Inside the shell
// the page comes from the tillro scheme, so the command must still name the
// service (over TLS, under the company's code), never the till itself; and
// the phone's Bluetooth printer is not offered.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

#include "support/stand_in_window.h"

namespace tillro {
namespace pos_settings_test {

constexpr int kShop = 2;  // Duka Kuu Supermarket
constexpr const char* kManagerPin = "3690";

class PosSettingsWindow : public testing::StandInWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("tillro-pos-settings")); }

  void open_settings() {
    // A manager of one business may land in it straight away.
    js("document.querySelector('[data-testid=menu-tile][data-business=\"" + std::to_string(kShop) + "\"]')?.click(); return true");
    ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-entry][data-id=settings] button'); b?.click(); return !!b", true), true);
    ASSERT_EQ(until("return !!document.querySelector('[data-testid=pos-settings]')", true), true);
  }
};

TEST_F(PosSettingsWindow, CopyCommandPutsThePairingCommandOnTheClipboard) {
  ASSERT_NO_FATAL_FAILURE(sign_in(kManagerPin));
  ASSERT_NO_FATAL_FAILURE(open_settings());
  // The phone's Bluetooth printer is no choice of a desktop.
  EXPECT_EQ(js("return document.querySelector('[data-testid=settings-local]') === null"), Json(true));

  js("const f = document.querySelector('[data-testid=controller-new-name]'); f.value = \"Mama's till\";"
     "f.dispatchEvent(new Event('input')); return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=controller-add]'); if (b && !b.disabled) b.click(); return !!b && !b.disabled", true), true);
  ASSERT_EQ(until("return (document.querySelector('[data-testid=pairing-command]')?.textContent ?? '').length > 0", true), true);
  const std::string shown = js("return document.querySelector('[data-testid=pairing-command]').textContent").get<std::string>();
  const std::string server = "'--server' 'wss://127.0.0.1:" + std::to_string(testing::profile_port()) + "/4500/agent'";
  EXPECT_TRUE(shown.starts_with("velto-agent 'pair' ")) << shown;
  EXPECT_NE(shown.find(server), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with("'--name' 'Mama'\\''s till'")) << shown;

  watch("copied", "document.body.innerText.includes('Copied to clipboard')");
  js("document.querySelector('[data-testid=pairing-copy]').click(); return true");
  EXPECT_EQ(until(seen("copied"), true), true);
  std::string copied;
  ASSERT_TRUE(h_->poll([&] {
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    copied = text ? text : "";
    g_free(text);
    return copied == shown;
  })) << copied;
}

}  // namespace pos_settings_test
}  // namespace tillro
