/*
 * Writes print settings that name GTK's file printer, then opens the window with a receipt printer
 * that reads its options from that path and reports each outcome to the test.
 */
#include "support/receipt_window.h"

#include <glib.h>

#include <filesystem>
#include <fstream>

#include "documents/print_pdf.h"

namespace tillro::testing {

namespace fs = std::filesystem;

void ReceiptWindowTest::open_with_receipt_printer(const std::string& name) {
  home_ = g_getenv("HOME");
  const fs::path settings = fs::path(home_) / "kept" / documents::kReceiptSettingsFile;
  fs::create_directories(settings.parent_path());
  std::ofstream(settings) << "[Print Settings]\nprinter=" << documents::file_printer_name() << "\n";

  // This step runs before the harness is set up, so the printer is already in the app's state by
  // then.
  open(name, false, [&](WindowHarness& h) {
    printer_ = std::make_shared<documents::ReceiptPrinter>(
        h.app(), documents::ReceiptPrintOptions{settings.string(), home_, "tillro://localhost"});
    printer_->on_outcome([this](const documents::ReceiptOutcome& o) { outcomes_.push_back(o); });
    h.app().state().manage(printer_);
  });
}

}  // namespace tillro::testing
