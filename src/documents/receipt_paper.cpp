/*
 * Keeps the receipt printer's settings in a key file and builds the paper, page setup and print
 * settings for a single receipt. Stored settings lose whatever belongs to one receipt; when
 * printing, they serve as a base on which the measured height is set again. The page setup and the
 * print settings should be given the same height so that their paper agrees.
 */
#include "documents/receipt_paper.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>

#include "documents/documents_dir.h"

namespace tillro::documents {
namespace {

constexpr const char* kGroup = "Print Settings";
// A CSS pixel is 1/96 inch, so 96 pixels make 25.4 mm.
constexpr double kMmPerCssPx = 25.4 / 96.0;
constexpr double kRoomMm = 2.0;

// Keys that describe one receipt rather than the printer: each receipt sets
// its own paper, and a receipt printed to file goes to ~/tillro.
constexpr const char* kPerReceiptKeys[] = {
    GTK_PRINT_SETTINGS_PAPER_FORMAT, GTK_PRINT_SETTINGS_PAPER_WIDTH, GTK_PRINT_SETTINGS_PAPER_HEIGHT,
    GTK_PRINT_SETTINGS_ORIENTATION,  GTK_PRINT_SETTINGS_OUTPUT_URI,  GTK_PRINT_SETTINGS_PAGE_RANGES,
    GTK_PRINT_SETTINGS_PRINT_PAGES,
};

// "/a/b.ini" gives "/a"; "/b.ini" and a name without a slash both give "/".
std::string parent_of(const std::string& file) {
  const auto slash = file.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : file.substr(0, slash);
}

}  // namespace

// Null when the file cannot be read or names no printer, so a non-null result always has one.
GPtr<GtkPrintSettings> load_receipt_settings(const std::string& file) {
  GPtr<GtkPrintSettings> settings(gtk_print_settings_new_from_file(file.c_str(), nullptr));
  if (!settings) return nullptr;
  const char* printer = gtk_print_settings_get_printer(settings.get());
  if (!printer || !*printer) return nullptr;
  return settings;
}

Status store_receipt_settings(const std::string& file, GtkPrintSettings* settings) {
  if (!settings) return err("no receipt printer settings to keep");
  // The keys are removed from a copy, so the caller's settings stay whole for the print at hand.
  GPtr<GtkPrintSettings> kept(gtk_print_settings_copy(settings));
  for (const char* key : kPerReceiptKeys) gtk_print_settings_unset(kept.get(), key);

  g_autoptr(GKeyFile) keys = g_key_file_new();
  gtk_print_settings_to_key_file(kept.get(), keys, kGroup);
  gsize length = 0;
  CharPtr text(g_key_file_to_data(keys, &length, nullptr));
  if (!text) return err("could not write the receipt printer settings");

  if (auto made = create_folder(parent_of(file)); !made) return made;
  ErrorPtr error;
  // The consistent mode replaces the file as a whole, so an interrupted write does not leave half
  // a file. Only the owner may read it.
  if (!g_file_set_contents_full(file.c_str(), text.get(), static_cast<gssize>(length),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, out_ptr(error)))
    return err("could not keep the receipt printer settings: " + message_of(error, "unknown error"));
  return ok_status();
}

// 1000 pixels are 264.58 mm; with 2 mm of room, rounded up, that is 267 mm before the limits
// apply. Zero, negative or non-finite input counts as no content and ends up at 2 mm before the
// limits.
double receipt_height_mm(double css_px) {
  const double content = std::isfinite(css_px) && css_px > 0 ? std::ceil(css_px) * kMmPerCssPx : 0.0;
  return std::clamp(std::ceil(content + kRoomMm), kReceiptMinHeightMm, kReceiptMaxHeightMm);
}

// The caller owns the returned size and must free it.
GtkPaperSize* receipt_paper(double height_mm) {
  return gtk_paper_size_new_custom("tillro-receipt", "Receipt 80 mm", kReceiptWidthMm, height_mm, GTK_UNIT_MM);
}

GPtr<GtkPageSetup> receipt_page_setup(double height_mm) {
  GPtr<GtkPageSetup> setup(gtk_page_setup_new());
  g_autoptr(GtkPaperSize) paper = receipt_paper(height_mm);
  gtk_page_setup_set_paper_size(setup.get(), paper);
  gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  // Zero margins let the content use the full paper width and height.
  gtk_page_setup_set_top_margin(setup.get(), 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup.get(), 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup.get(), 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup.get(), 0, GTK_UNIT_MM);
  return setup;
}

GPtr<GtkPrintSettings> receipt_print_settings(GtkPrintSettings* base, double height_mm) {
  GPtr<GtkPrintSettings> settings(base ? gtk_print_settings_copy(base) : gtk_print_settings_new());
  g_autoptr(GtkPaperSize) paper = receipt_paper(height_mm);
  gtk_print_settings_set_paper_size(settings.get(), paper);
  gtk_print_settings_set_orientation(settings.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  // Overrides a scale kept in the base settings, which would make the content miss the measured
  // height.
  gtk_print_settings_set_scale(settings.get(), 100.0);
  return settings;
}

}  // namespace tillro::documents
