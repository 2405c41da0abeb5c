// Receipts in the real window: the page prints its receipt frame as the web
// client does, and the shell prints the filled receipt on 80 mm paper as long
// as the receipt, on the printer chosen once: with GTK's file printer kept,
// each receipt is a PDF in ~/tillro and no dialog opens; with none kept, the
// dialog opens once and what it decides is kept, or nothing at all when it
// is cancelled.
#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "documents/print_pdf.h"
#include "documents/receipt_print.h"
#include "support/pdf_info.h"
#include "support/window_harness.h"

namespace tillro::documents {
namespace receipt_print_test {

namespace fs = std::filesystem;
using testing::pdf_info;
using testing::pdf_text;
using testing::production_context;
using testing::WindowHarness;

constexpr double kReceiptWidthPt = 226.8;  // 80 mm

// One receipt copy as a sale's reply carries it.
Json receipt(const std::string& number) {
  return Json{{"businessName", "Duka Kuu Supermarket"},
              {"businessAddress", "Moi Avenue, Nairobi"},
              {"businessPhone", "0711 000 111"},
              {"receiptNumber", number},
              {"date", "05/03/2025"},
              {"time", "10:15 AM"},
              {"name", "Walk-in Customer"},
              {"address", "Table 4"},
              {"products", Json::array({Json{{"name", "Fresh Milk 500ml"}, {"quantity", 2}, {"unitPrice", 60}, {"totalPrice", 120}},
                                        Json{{"name", "Chai <Masala>"}, {"quantity", 1}, {"unitPrice", 180}, {"totalPrice", 180}}})},
              {"adjustmentLines", Json::array()},
              {"total", 300},
              {"showPrices", true},
              {"paymentMode", 2},
              {"mpesaAccount", "555123"},
              {"cashier", "Amina"}};
}

// The receipt frame exactly as the web client makes it, filled and printed
// once loaded. A script is slipped into the filled receipt that would take
// the page over wherever it runs outside a frame; the shell's copy must not
// run it. (The client removes the frame a moment after printing; that is its
// own timing and plays no part here.)
std::string print_in_frame(const Json& data) {
  return "const data = " + data.dump() + ";"
         R"(
    document.getElementById('velto-receipt-print')?.remove();
    const frame = document.createElement('iframe');
    frame.id = 'velto-receipt-print';
    frame.setAttribute('aria-hidden', 'true');
    frame.tabIndex = -1;
    Object.assign(frame.style, { position: 'fixed', left: '-10000px', top: '0', width: '80mm', height: '1000px', border: 'none' });
    const printed = new Promise((resolve) => frame.addEventListener('load', () => {
      const win = frame.contentWindow;
      if (!win || typeof win.setReceiptData !== 'function') return resolve('no receipt page');
      win.setReceiptData(data);
      const s = win.document.createElement('script');
      s.textContent = "if (window === window.top) document.body.textContent = 'SCRIPT RAN'";
      win.document.body.appendChild(s);
      win.focus();
      win.print();
      resolve('printed');
    }, { once: true }));
    frame.src = '/receipt.html';
    document.body.appendChild(frame);
    return await printed)";
}

class ReceiptPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = g_getenv("HOME");
    settings_ = fs::path(home_) / "kept" / kReceiptSettingsFile;
    printer_ = std::make_shared<ReceiptPrinter>(h.app(),
                                                ReceiptPrintOptions{settings_.string(), home_, "tillro://localhost"});
    printer_->on_outcome([this](const ReceiptOutcome& o) { outcomes_.push_back(o); });
    h.app().state().manage(printer_);
    ASSERT_TRUE(h.setup().ok());
    ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return u.starts_with("tillro://localhost/"); }));
    // A line of the app's page, which no receipt may show.
    ASSERT_TRUE(h.poll([&] { return !page_text().empty(); }));
    const std::string page = page_text();
    page_line_ = page.substr(0, page.find('\n'));
  }

  void keep_printer(const std::string& name) {
    fs::create_directories(settings_.parent_path());
    std::ofstream(settings_) << "[Print Settings]\nprinter=" << name << "\n";
  }
  std::string kept() const {
    std::ifstream in(settings_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string page_text() {
    auto r = h.run_js("return document.body.innerText.trim()");
    return r.ok() ? Json::parse(r.value()).get<std::string>() : "";
  }

  void print(const Json& data) {
    auto r = h.run_js(print_in_frame(data));
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r.value(), "\"printed\"");
  }

  // GTK print dialogs on screen now; each one is counted the first time.
  std::vector<GtkPrintUnixDialog*> dialogs() {
    std::vector<GtkPrintUnixDialog*> out;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
      if (!GTK_IS_PRINT_UNIX_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
      if (!g_object_get_data(G_OBJECT(l->data), "seen-by-test")) {
        g_object_set_data(G_OBJECT(l->data), "seen-by-test", GINT_TO_POINTER(1));
        ++dialogs_opened_;
      }
      out.push_back(GTK_PRINT_UNIX_DIALOG(l->data));
    }
    g_list_free(all);
    return out;
  }
  GtkPrintUnixDialog* wait_for_dialog() {
    GtkPrintUnixDialog* found = nullptr;
    h.wait_until([&] {
      auto open = dialogs();
      found = open.empty() ? nullptr : open.front();
      return found != nullptr;
    });
    return found;
  }
  bool wait_for_outcomes(std::size_t n) {
    return h.wait_until([&] {
      dialogs();
      return outcomes_.size() >= n;
    }, 60000);
  }

  // The documents in ~/tillro, by name, hidden ones included.
  std::vector<std::string> documents() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(home_) / "tillro", ec)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path document(const std::string& name) const { return fs::path(home_) / "tillro" / name; }

  void expect_receipt_pdf(const std::string& name, const std::string& number) {
    const std::string path = document(name).string();
    auto info = pdf_info(path);
    EXPECT_EQ(info.pages, 1) << name;
    EXPECT_NEAR(info.width, kReceiptWidthPt, 0.5) << name;
    const std::string text = pdf_text(path);
    // A line's quantity × price stays whole: the paper never parts "(2" from "× 60)".
    for (const char* line : {"Duka Kuu Supermarket", "Fresh Milk 500ml", "(2 × 60)", "KES 120", "Chai <Masala>", "(1 × 180)", "KES 180",
                             "TOTAL:", "KES 300", "555123", "Amina"})
      EXPECT_NE(text.find(line), std::string::npos) << name << " lacks " << line << ":\n" << text;
    EXPECT_NE(text.find(number), std::string::npos) << name << ":\n" << text;
    EXPECT_EQ(text.find("SCRIPT RAN"), std::string::npos) << text;
    EXPECT_EQ(text.find(page_line_), std::string::npos) << "the app's page got printed:\n" << text;
  }

  std::string home_;
  fs::path settings_;
  std::shared_ptr<ReceiptPrinter> printer_;
  std::vector<ReceiptOutcome> outcomes_;
  int dialogs_opened_ = 0;
  std::string page_line_;
  // Last, so that it goes first: what it still runs as it closes may tell
  // the observer above.
  WindowHarness h{production_context()};
};

TEST_F(ReceiptPrint, WithTheFilePrinterKeptAReceiptIsOneNarrowPdfPageAndNoDialog) {
  keep_printer(file_printer_name());
  print(receipt("R-0001"));
  ASSERT_TRUE(wait_for_outcomes(1));
  ASSERT_EQ(outcomes_[0].kind, ReceiptOutcome::Kind::SavedToFile) << outcomes_[0].detail;
  EXPECT_EQ(outcomes_[0].detail, document("Receipt.pdf").string());
  EXPECT_EQ(documents(), std::vector<std::string>{"Receipt.pdf"});
  expect_receipt_pdf("Receipt.pdf", "R-0001");
  // As long as the receipt: far shorter than any sheet, taller than a few lines.
  const auto info = pdf_info(document("Receipt.pdf"));
  EXPECT_GT(info.height, 300);
  EXPECT_LT(info.height, 842);
  EXPECT_EQ(dialogs_opened_, 0);
}

// The second receipt is printed together with a document: both take their
// turn in the one queue of prints and both complete.
TEST_F(ReceiptPrint, TwoReceiptsBecomeTwoPdfsInTheirOrder) {
  keep_printer(file_printer_name());
  print(receipt("R-0001"));
  ASSERT_TRUE(wait_for_outcomes(1));
  print(receipt("R-0002"));
  auto invoice = h.run_js("return (await window.__TILLRO_SHELL__.invoke('print_document',"
                          " { fileName: 'Invoice 7', pageSize: 7, pageOrientation: 0 })).fileName",
                          90000);
  ASSERT_TRUE(invoice.ok()) << invoice.error();
  EXPECT_EQ(invoice.value(), "\"Invoice 7.pdf\"");
  ASSERT_TRUE(wait_for_outcomes(2));
  EXPECT_EQ(documents(), (std::vector<std::string>{"Invoice 7.pdf", "Receipt (2).pdf", "Receipt.pdf"}));
  expect_receipt_pdf("Receipt.pdf", "R-0001");
  expect_receipt_pdf("Receipt (2).pdf", "R-0002");
  EXPECT_EQ(outcomes_[1].detail, document("Receipt (2).pdf").string());
  EXPECT_NEAR(pdf_info(document("Invoice 7.pdf")).width, 595.28, 0.5);
  EXPECT_EQ(dialogs_opened_, 0);
}

TEST_F(ReceiptPrint, WithNoPrinterKeptTheDialogOpensOnceAndCancelledPrintsAndKeepsNothing) {
  print(receipt("R-0001"));
  GtkPrintUnixDialog* dialog = wait_for_dialog();
  ASSERT_NE(dialog, nullptr);
  // Preset to the receipt's paper.
  GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(dialog);
  EXPECT_NEAR(gtk_page_setup_get_paper_width(setup, GTK_UNIT_MM), 80.0, 0.01);
  EXPECT_LT(gtk_page_setup_get_paper_height(setup, GTK_UNIT_MM), 297.0);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(wait_for_outcomes(1));
  EXPECT_EQ(outcomes_[0].kind, ReceiptOutcome::Kind::Cancelled);
  EXPECT_EQ(dialogs_opened_, 1);
  EXPECT_TRUE(dialogs().empty());
  EXPECT_EQ(documents(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(settings_));
}

TEST_F(ReceiptPrint, APrinterChosenInTheDialogIsKeptAndLaterReceiptsPrintWithoutIt) {
  print(receipt("R-0001"));
  GtkPrintUnixDialog* dialog = wait_for_dialog();
  ASSERT_NE(dialog, nullptr);
  // The person at the till picks GTK's file printer.
  GtkPrintSettings* picked = gtk_print_unix_dialog_get_settings(dialog);
  gtk_print_settings_set_printer(picked, file_printer_name().c_str());
  gtk_print_unix_dialog_set_settings(dialog, picked);
  g_object_unref(picked);
  ASSERT_TRUE(h.wait_until([&] {
    GtkPrinter* p = gtk_print_unix_dialog_get_selected_printer(dialog);
    return p && file_printer_name() == gtk_printer_get_name(p);
  }));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  ASSERT_TRUE(wait_for_outcomes(1));
  ASSERT_EQ(outcomes_[0].kind, ReceiptOutcome::Kind::SavedToFile) << outcomes_[0].detail;
  EXPECT_NE(kept().find("printer=" + file_printer_name()), std::string::npos) << kept();
  EXPECT_EQ(kept().find("output-uri"), std::string::npos) << "a receipt's own file is not kept:\n" << kept();

  print(receipt("R-0002"));
  ASSERT_TRUE(wait_for_outcomes(2));
  EXPECT_EQ(outcomes_[1].kind, ReceiptOutcome::Kind::SavedToFile) << outcomes_[1].detail;
  EXPECT_EQ(dialogs_opened_, 1);
  EXPECT_EQ(documents(), (std::vector<std::string>{"Receipt (2).pdf", "Receipt.pdf"}));
  expect_receipt_pdf("Receipt (2).pdf", "R-0002");
}

TEST_F(ReceiptPrint, AKeptPrinterThatIsGoneAsksAgainAndACancelKeepsWhatWasKept) {
  keep_printer("Vanished Receipt Printer");
  const std::string before = kept();
  print(receipt("R-0001"));
  GtkPrintUnixDialog* dialog = wait_for_dialog();
  ASSERT_NE(dialog, nullptr);
  gtk_widget_destroy(GTK_WIDGET(dialog));  // closed, not answered
  ASSERT_TRUE(wait_for_outcomes(1));
  EXPECT_EQ(outcomes_[0].kind, ReceiptOutcome::Kind::Cancelled) << outcomes_[0].detail;
  EXPECT_EQ(dialogs_opened_, 1);
  EXPECT_EQ(documents(), std::vector<std::string>{});
  EXPECT_EQ(kept(), before);
}

// Print requests that are not the app's receipt print nothing. Each frame
// stays in place, so it is the shell that refuses it; then a real receipt
// shows that printing works all along.
TEST_F(ReceiptPrint, APrintRequestWithoutTheAppsReceiptPrintsNothing) {
  keep_printer(file_printer_name());
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"the page itself", "window.print(); return true"},
      {"a frame of another page under the receipt frame's id", R"(
         const f = document.createElement('iframe'); f.id = 'velto-receipt-print'; f.src = '/robots.txt';
         await new Promise((r) => { f.addEventListener('load', r, { once: true }); document.body.appendChild(f); });
         f.contentWindow.print(); return true)"},
      {"a frame of written markup under the receipt frame's id", R"(
         document.getElementById('velto-receipt-print')?.remove();
         const f = document.createElement('iframe'); f.id = 'velto-receipt-print'; f.srcdoc = '<p>Not a receipt</p>';
         await new Promise((r) => { f.addEventListener('load', r, { once: true }); document.body.appendChild(f); });
         f.contentWindow.print(); return true)"},
      {"the receipt page under another id", R"(
         document.getElementById('velto-receipt-print')?.remove();
         const f = document.createElement('iframe'); f.id = 'another-frame'; f.src = '/receipt.html';
         await new Promise((r) => { f.addEventListener('load', r, { once: true }); document.body.appendChild(f); });
         f.contentWindow.print(); return true)"},
  };
  std::size_t n = 0;
  for (const auto& c : cases) {
    auto r = h.run_js(c.script);
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error();
    ASSERT_TRUE(wait_for_outcomes(++n)) << c.what;
    EXPECT_EQ(outcomes_.back().kind, ReceiptOutcome::Kind::NotAReceipt) << c.what << ": " << outcomes_.back().detail;
  }
  EXPECT_EQ(documents(), std::vector<std::string>{});

  print(receipt("R-0001"));
  ASSERT_TRUE(wait_for_outcomes(++n));
  EXPECT_EQ(outcomes_.back().kind, ReceiptOutcome::Kind::SavedToFile);

  // A page of another origin, even with the receipt page in a frame.
  webkit_web_view_load_html(h.app().webview("main"),
                            "<iframe id='velto-receipt-print' src='tillro://localhost/receipt.html'></iframe>",
                            "https://elsewhere.example/");
  ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return u.starts_with("https://elsewhere.example/"); }));
  auto r = h.run_js("window.print(); return true");
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_TRUE(wait_for_outcomes(++n));
  EXPECT_EQ(outcomes_.back().kind, ReceiptOutcome::Kind::NotAReceipt);
  EXPECT_EQ(documents(), std::vector<std::string>{"Receipt.pdf"});
  EXPECT_EQ(dialogs_opened_, 0);
}

}  // namespace receipt_print_test
}  // namespace tillro::documents
