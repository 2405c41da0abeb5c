#pragma once
// What poppler's tools read from a PDF: page count and first page size, and
// the text.
#include <string>

namespace tillro::testing {

struct PdfInfo {
  int pages = 0;
  double width = 0, height = 0;  // points, first page
};

PdfInfo pdf_info(const std::string& path);
std::string pdf_text(const std::string& path);

}  // namespace tillro::testing
