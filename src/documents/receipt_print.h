#pragma once
// Receipts printed at the till.
//
// The web client prints a sale's receipt from its receipt page in a hidden
// frame of the app's page (id "velto-receipt-print") by calling the frame's
// print(). WebKit prints a sub-frame only through its own dialog, which would
// open at every sale, so the shell takes the request over: it answers it at
// once (the page is blocked until then), then reads the filled receipt from
// the frame and prints that markup from a hidden web view of its own, where
// no script runs, on paper 80 mm wide and as long as the receipt, in the
// queue of all the shell's prints.
//
// The receipt printer is chosen once: with none kept (or the kept one is
// gone), the first receipt opens GTK's print dialog and the accepted settings
// are kept; later receipts print without a dialog. A cancelled dialog prints
// and keeps nothing. With GTK's file printer chosen, each receipt becomes a
// PDF in ~/tillro ("Receipt.pdf", "Receipt (2).pdf", …).
//
// A print request from a page without a receipt frame prints nothing: in the
// shell, documents print through `print_document`, never window.print().
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tillro {
class App;
}  // namespace tillro

namespace tillro::documents {

struct ReceiptJob;

inline constexpr const char* kReceiptFrameId = "velto-receipt-print";
inline constexpr const char* kReceiptPagePath = "/receipt.html";
inline constexpr const char* kReceiptFileName = "Receipt.pdf";
inline constexpr const char* kReceiptSettingsFile = "receipt-printer.ini";
// A receipt is a few kilobytes; markup beyond this is no receipt.
inline constexpr std::size_t kMaxReceiptMarkup = 1 << 20;

struct ReceiptPrintOptions {
  std::string settings_file;  // the chosen receipt printer's settings
  std::string home;           // receipts printed to file go to <home>/tillro
  std::string app_origin;     // receipts are read from pages of this origin only
};

// What became of one print request.
struct ReceiptOutcome {
  // NotAReceipt: the request had no receipt of the app's to print.
  enum class Kind { Printed, SavedToFile, Cancelled, Failed, NotAReceipt };
  Kind kind;
  std::string detail;  // the PDF's path, or what went wrong
};

class ReceiptPrinter : public std::enable_shared_from_this<ReceiptPrinter> {
 public:
  ReceiptPrinter(App& app, ReceiptPrintOptions options);

  // The settings file in the per-user data folder, the home folder and the
  // origin of this application.
  static ReceiptPrintOptions default_options(const App& app);

  const ReceiptPrintOptions& options() const { return options_; }

  // Takes over the print requests of `view`.
  void watch(WebKitWebView* view);

  // Queues one receipt document; a dialog it needs belongs to the window
  // labelled `window_label`. Main thread only.
  void print_markup(std::string markup, std::string window_label);

  // Told of every print request's end, on the main thread.
  void on_outcome(std::function<void(const ReceiptOutcome&)> observer) { observers_.push_back(std::move(observer)); }
  // Logs one print request's end and tells the observers.
  void report(const ReceiptOutcome& outcome);

 private:
  using JobPtr = std::shared_ptr<ReceiptJob>;
  void read_receipt(WebKitWebView* view);
  void render(const JobPtr& job);
  void measured(const JobPtr& job, double css_px);
  void choose_route(const JobPtr& job);
  void ask_for_printer(const JobPtr& job, GtkPrintSettings* preset);
  void print_with(const JobPtr& job, GtkPrintSettings* chosen);
  void printed(const JobPtr& job);

  App& app_;
  ReceiptPrintOptions options_;
  std::vector<std::function<void(const ReceiptOutcome&)>> observers_;
};

// Gives every web view of the application to the managed ReceiptPrinter,
// made with the default options unless one is managed already.
void install_receipt_printing(App& app);

}  // namespace tillro::documents
