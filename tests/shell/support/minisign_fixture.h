#pragma once
// A minisign key pair made for one test with the system's `minisign`, and
// signatures of test data in the plain and the pre-hashed form.
#include <string>
#include <vector>

namespace tillro::testing {

class MinisignKey {
 public:
  MinisignKey();
  ~MinisignKey();
  MinisignKey(const MinisignKey&) = delete;
  MinisignKey& operator=(const MinisignKey&) = delete;

  const std::string& public_file() const { return public_file_; }  // the two-line text
  std::string public_base64() const;                              // as the shell is configured
  // The signature file's text for `data`.
  std::string sign(const std::string& data, bool prehashed, const std::string& trusted_comment = "") const;

 private:
  std::string dir_;
  std::string public_file_;
};

// Runs a program (no shell) and fails the calling test's expectations if it does not succeed.
bool run_program(const std::vector<std::string>& argv, std::string* out = nullptr);

std::string read_whole(const std::string& path);
void write_whole(const std::string& path, const std::string& data);
std::string make_temp_dir(const std::string& prefix);
void remove_tree(const std::string& path);

}  // namespace tillro::testing
