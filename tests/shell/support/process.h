#pragma once
// Runs a helper program (openssl, minisign, pdfinfo, npx …) for a test and
// waits for it.
#include <string>
#include <vector>

namespace tillro::testing {

struct ProgramResult {
  bool ok = false;      // started and exited with status 0
  std::string out;      // standard output
  std::string err;      // standard error, or why it could not start
};

// `cwd` empty: the test's own working folder.
ProgramResult run_program_in(const std::string& cwd, const std::vector<std::string>& argv);

}  // namespace tillro::testing
