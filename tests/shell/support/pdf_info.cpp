/*
 * Runs poppler's command-line tools and picks the figures out of their printed text; a line that
 * is not found leaves its fields at zero.
 */
#include "support/pdf_info.h"

#include <regex>

#include "support/process.h"

namespace tillro::testing {

PdfInfo pdf_info(const std::string& path) {
  ProgramResult r = run_program_in("", {"pdfinfo", path});
  PdfInfo info;
  std::smatch m;
  if (std::regex_search(r.out, m, std::regex(R"(Pages:\s+([0-9]+))"))) info.pages = std::stoi(m[1]);
  if (std::regex_search(r.out, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) {
    info.width = std::stod(m[1]);
    info.height = std::stod(m[2]);
  }
  return info;
}

std::string pdf_text(const std::string& path) {
  ProgramResult r = run_program_in("", {"pdftotext", "-layout", path, "-"});
  // The failure is returned as text, so a failed comparison shows the reason.
  return r.ok ? r.out : "pdftotext failed: " + r.err;
}

}  // namespace tillro::testing
