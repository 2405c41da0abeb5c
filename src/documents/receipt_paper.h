#pragma once
// The receipt printer chosen once, kept as GTK print settings in a file of
// the per-user data folder, and the paper a receipt prints on: 80 mm wide
// and as long as the receipt, with no margins of its own.
#include <gtk/gtk.h>

#include <string>

#include "framework/owned.h"
#include "framework/result.h"

namespace tillro::documents {

inline constexpr double kReceiptWidthMm = 80.0;
// A printed page is never shorter than this, however short the receipt.
inline constexpr double kReceiptMinHeightMm = 40.0;
// Nor longer than a PDF page may be (200 inches); a longer receipt goes on
// further pages.
inline constexpr double kReceiptMaxHeightMm = 5000.0;

// The stored settings when they name a printer; none when the file is
// missing, unreadable or names none.
GPtr<GtkPrintSettings> load_receipt_settings(const std::string& file);

// Writes the settings atomically (a complete file or the old one, never a
// part), readable by the user alone, making the folder when it is missing.
// What belongs to one receipt (its paper, an output file) is left out.
Status store_receipt_settings(const std::string& file, GtkPrintSettings* settings);

// The paper length for content `css_px` CSS pixels tall (96 to the inch),
// with a little room so that rounding never spills a sliver onto a second
// page, within the limits above.
double receipt_height_mm(double css_px);

// The receipt's paper and its page setup: portrait, no margins.
GtkPaperSize* receipt_paper(double height_mm);  // free with gtk_paper_size_free
GPtr<GtkPageSetup> receipt_page_setup(double height_mm);

// `base` (or empty settings) with the receipt's paper and orientation set.
GPtr<GtkPrintSettings> receipt_print_settings(GtkPrintSettings* base, double height_mm);

}  // namespace tillro::documents
