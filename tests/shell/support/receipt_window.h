#pragma once
// Window tests of the till's receipts: GTK's file printer is kept as the
// receipt printer, so every receipt the page prints becomes a PDF in
// ~/tillro without a dialog, and each print's outcome is kept for the test.
#include <memory>
#include <string>
#include <vector>

#include "documents/receipt_print.h"
#include "support/stand_in_window.h"

namespace tillro::testing {

class ReceiptWindowTest : public StandInWindowTest {
 protected:
  // `open` (without the stand-in's console) with the shell's receipt
  // printer in place. Call through ASSERT_NO_FATAL_FAILURE.
  void open_with_receipt_printer(const std::string& name);

  std::string home_;
  std::shared_ptr<documents::ReceiptPrinter> printer_;
  std::vector<documents::ReceiptOutcome> outcomes_;
};

}  // namespace tillro::testing
