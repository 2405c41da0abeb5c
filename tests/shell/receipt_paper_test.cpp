// The receipt printer's kept settings and the receipt's paper: what is kept
// and what is left to each receipt, what counts as no printer kept, and how
// long the paper is for a laid-out receipt.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>

#include "documents/receipt_paper.h"
#include "support/asset_fixtures.h"

namespace tillro::documents {
namespace receipt_paper_test {

using testing::list_dir;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A full round trip: settings as a receipt would carry them go through store_receipt_settings, and
// the result is checked twice, once through load_receipt_settings and once in the raw text of the
// file.
TEST(ReceiptSettings, TheChosenPrinterIsKeptWithoutWhatBelongsToOneReceipt) {
  TempDir dir;
  const std::string file = (dir.path() / "data" / "receipt-printer.ini").string();
  // Null means no kept printer to start from. The 120 mm length puts paper sizes into the
  // settings, so their absence from the file below shows that storing dropped them.
  GPtr<GtkPrintSettings> chosen = receipt_print_settings(nullptr, 120);
  gtk_print_settings_set_printer(chosen.get(), "Till Printer");
  gtk_print_settings_set_n_copies(chosen.get(), 2);
  gtk_print_settings_set(chosen.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, "file:///home/till/output.pdf");

  // The data folder does not exist yet in the fresh TempDir, so storing has to create it as well
  // as the file.
  ASSERT_TRUE(store_receipt_settings(file, chosen.get()).ok());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: read and write for
  // the owner, nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(list_dir(dir.path() / "data"), std::vector<std::string>{"receipt-printer.ini"}) << "no temporary file is left";

  GPtr<GtkPrintSettings> kept = load_receipt_settings(file);
  ASSERT_TRUE(kept);
  EXPECT_STREQ(gtk_print_settings_get_printer(kept.get()), "Till Printer");
  EXPECT_EQ(gtk_print_settings_get_n_copies(kept.get()), 2);
  const std::string text = read_file(file);
  // Searched in the raw text, because a key dropped only on loading would still be on disk.
  for (const char* key : {"output-uri", "paper-width", "paper-height", "paper-format"})
    EXPECT_EQ(text.find(key), std::string::npos) << key << " was kept:\n" << text;
}

TEST(ReceiptSettings, NoPrinterIsKeptWhenTheFileIsMissingUnreadableOrNamesNone) {
  TempDir dir;
  struct Case {
    const char* what;
    const char* text;  // null: no file
  } cases[] = {
      {"no file", nullptr},
      {"not a settings file", "\x01\x02 not a key file"},
      {"no printer named", "[Print Settings]\nn-copies=2\n"},
      {"an empty printer name", "[Print Settings]\nprinter=\n"},
  };
  // Each case gets its own file, named after the case, so the first one finds nothing at its path.
  // A null result is how loading says that no printer is kept.
  for (const auto& c : cases) {
    const auto file = dir.path() / (std::string(c.what) + ".ini");
    if (c.text) write_file(file, c.text);
    EXPECT_FALSE(load_receipt_settings(file.string())) << c.what;
  }
}

// A regular file stands where the folder should go, so creating the folder fails whatever the
// user's permissions are, even for root. The error has to name the path.
TEST(ReceiptSettings, AFolderThatCannotBeMadeIsAnError) {
  TempDir dir;
  write_file(dir.path() / "blocked", "a file where the folder should be");
  GPtr<GtkPrintSettings> chosen(gtk_print_settings_new());
  gtk_print_settings_set_printer(chosen.get(), "Till Printer");
  auto kept = store_receipt_settings((dir.path() / "blocked" / "receipt-printer.ini").string(), chosen.get());
  ASSERT_FALSE(kept.ok());
  EXPECT_NE(kept.error().find("blocked"), std::string::npos) << kept.error();
}

TEST(ReceiptPaper, ThePaperIsEightyMillimetresWideAndAsLongAsTheReceipt) {
  struct Case {
    double css_px;
    double mm;
  } cases[] = {
      {563, 151},   // 148.96 mm of receipt and 2 mm of room, to the next millimetre
      {960, 256},   // 254 mm and 2
      {10, 40},     // never shorter than a few lines
      {0, 40},
      {-5, 40},
      {std::numeric_limits<double>::quiet_NaN(), 40},
      {std::numeric_limits<double>::infinity(), 40},
      {1e7, 5000},  // never longer than a PDF page may be
  };
  // At 96 CSS pixels to the inch, 563 px is 563 * 25.4 / 96 = 148.96 mm; 2 mm more makes 150.96,
  // rounded up to 151. 10 px would give 5 and is raised to 40. Infinity gives the shortest paper,
  // not the longest: only a finite length such as 1e7 reaches the 5000 limit.
  for (const auto& c : cases) EXPECT_EQ(receipt_height_mm(c.css_px), c.mm) << c.css_px;

  // Portrait matters for short receipts: at the 40 mm minimum the paper is wider than it is long,
  // and 80 must still be its width.
  GPtr<GtkPageSetup> setup = receipt_page_setup(152);
  EXPECT_DOUBLE_EQ(gtk_page_setup_get_paper_width(setup.get(), GTK_UNIT_MM), 80);
  EXPECT_DOUBLE_EQ(gtk_page_setup_get_paper_height(setup.get(), GTK_UNIT_MM), 152);
  EXPECT_EQ(gtk_page_setup_get_orientation(setup.get()), GTK_PAGE_ORIENTATION_PORTRAIT);
  // A new GtkPageSetup starts with margins above zero, so all four have to be cleared explicitly.
  for (double margin : {gtk_page_setup_get_top_margin(setup.get(), GTK_UNIT_MM),
                        gtk_page_setup_get_bottom_margin(setup.get(), GTK_UNIT_MM),
                        gtk_page_setup_get_left_margin(setup.get(), GTK_UNIT_MM),
                        gtk_page_setup_get_right_margin(setup.get(), GTK_UNIT_MM)})
    EXPECT_EQ(margin, 0);

  // A kept printer's settings keep their own options but take the paper.
  GPtr<GtkPrintSettings> kept(gtk_print_settings_new());
  gtk_print_settings_set_printer(kept.get(), "Till Printer");
  // 50 differs from GTK's default of 100, so the checks below can tell a reset scale in the result
  // from an untouched one in the source.
  gtk_print_settings_set_scale(kept.get(), 50);
  GPtr<GtkPrintSettings> settings = receipt_print_settings(kept.get(), 152);
  EXPECT_STREQ(gtk_print_settings_get_printer(settings.get()), "Till Printer");
  EXPECT_DOUBLE_EQ(gtk_print_settings_get_paper_width(settings.get(), GTK_UNIT_MM), 80);
  EXPECT_DOUBLE_EQ(gtk_print_settings_get_paper_height(settings.get(), GTK_UNIT_MM), 152);
  EXPECT_DOUBLE_EQ(gtk_print_settings_get_scale(settings.get()), 100);
  EXPECT_DOUBLE_EQ(gtk_print_settings_get_scale(kept.get()), 50) << "the kept settings are not changed";
}

}  // namespace receipt_paper_test
}  // namespace tillro::documents
