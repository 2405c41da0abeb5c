// The assistant in the real window against the stand-in: a photo prepared in
// the page is uploaded as a WebP of at most 1,600 pixels, the answer's link
// opens in the system browser while the window stays on the app and nothing
// of the answer runs; the speech page, with no recorder here, stays ready,
// its speech neither throws nor blocks, and "Copy" fills the clipboard.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/stand_in_window.h"

namespace tillro {
namespace assistant_test {

using testing::WindowHarness;

class AssistantWindow : public testing::StandInWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open("tillro-assistant", true, [this](WindowHarness& h) {
      h.app().set_uri_launcher([this](const std::string& address) { launched.push_back(address); });
    }));
  }

  // Opens a business from the menu and a page from its sidebar.
  void open_page(int business, const std::string& entry, const std::string& ready) {
    js("document.querySelector('[data-testid=menu-tile][data-business=\"" + std::to_string(business) + "\"]').click(); return true");
    ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-entry][data-id=" + entry + "] button'); b?.click(); return !!b", true), true);
    ASSERT_EQ(until("return !!document.querySelector('[data-testid=" + ready + "]')", true), true);
  }

  std::vector<std::string> launched;
};

TEST_F(AssistantWindow, APhotoGoesAsWebpAndTheAnswersLinkLeavesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(sign_in());
  ASSERT_NO_FATAL_FAILURE(open_page(4, "chat", "assistant-chat"));
  js("document.querySelector('[data-testid=new-chat]').click(); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=new-conversation]')", true), true);

  // A 2,000 by 1,000 photo, picked as the file picker would hand it over.
  EXPECT_EQ(js(R"(
    const c = document.createElement('canvas'); c.width = 2000; c.height = 1000;
    const g = c.getContext('2d'); g.fillStyle = '#0a7'; g.fillRect(0, 0, 2000, 1000);
    const png = await new Promise((r) => c.toBlob(r, 'image/png'));
    const dt = new DataTransfer(); dt.items.add(new File([png], 'meter.png', { type: 'image/png' }));
    const input = document.querySelector('[data-slot=file-input]'); input.files = dt.files;
    input.dispatchEvent(new Event('change')); return true)"),
            Json(true));
  ASSERT_EQ(until("return document.querySelector('[data-testid=pending-photo]')?.dataset.uploading === 'false'", true, 60000), true);
  // Read back from the stand-in, where the page's stored path lives behind the business code.
  const Json stored = js("const origin = 'https://127.0.0.1:" + std::to_string(testing::profile_port()) + "';" + R"(
    const path = document.querySelector('[data-testid=pending-photo]').dataset.path;
    const code = localStorage.getItem('tillro.businessCode');
    const res = await fetch(`${origin}/${code}${path}`);
    const bytes = new Uint8Array(await res.arrayBuffer());
    const magic = String.fromCharCode(...bytes.slice(0, 4)) + String.fromCharCode(...bytes.slice(8, 12));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/webp' }));
    return { path, magic, width: bitmap.width, height: bitmap.height })");
  ASSERT_TRUE(stored.is_object()) << stored.dump();
  EXPECT_TRUE(stored["path"].is_string() && stored["path"].get<std::string>().starts_with("/uploads/4/mcp-")) << stored.dump();
  EXPECT_EQ(stored["magic"], Json("RIFFWEBP"));
  EXPECT_EQ(stored["width"], Json(1600));
  EXPECT_EQ(stored["height"], Json(800));

  js("const box = document.querySelector('[data-testid=chat-input]'); box.value = 'What does the meter show?';"
     "box.dispatchEvent(new Event('input')); return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=chat-send]'); if (b && !b.disabled) b.click(); return !!b && !b.disabled", true), true);
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=answer-html] table')", true, 60000), true);
  EXPECT_EQ(js("return window.__assistantAnswerRan === undefined && !document.querySelector('[data-testid=answer-html] [onerror]')"), Json(true));

  const std::string start = h_->uri();
  js("document.querySelector('[data-testid=answer-html] a[target=_blank]').click(); return true");
  ASSERT_TRUE(h_->wait_until([&] { return !launched.empty(); }));
  EXPECT_EQ(launched, std::vector<std::string>{"https://tillro.africa/help"});
  EXPECT_EQ(h_->uri(), start);
  EXPECT_TRUE(start.starts_with("tillro://localhost/")) << start;
}

TEST_F(AssistantWindow, SpeechStaysReadyWithoutARecorderAndCopyFillsTheClipboard) {
  ASSERT_NO_FATAL_FAILURE(sign_in());
  ASSERT_NO_FATAL_FAILURE(open_page(9, "speech", "speech-page"));
  // No recorder here: the start fails quietly; the page answers at once after it.
  js("document.querySelector('[data-testid=start-recording]').click(); return true");
  EXPECT_EQ(until("return document.querySelector('[data-testid=speech-status]').textContent.includes('Ready')", true), true);
  js("const t = document.querySelector('[data-testid=speech-text]'); t.value = 'Karibu sana'; t.dispatchEvent(new Event('input')); return true");
  js("document.querySelector('[data-testid=speech-copy]').click(); return true");
  std::string copied;
  ASSERT_TRUE(h_->poll([&] {
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    copied = text ? text : "";
    g_free(text);
    return copied == "Karibu sana";
  })) << copied;
  EXPECT_EQ(js("return document.querySelector('[data-testid=speech-counts]').textContent"), Json("11 chars | 2 words"));
}

}  // namespace assistant_test
}  // namespace tillro
