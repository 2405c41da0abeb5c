/*
 * Keys and signatures come from the system's minisign, working on files in a temporary folder that
 * lives as long as the key object. The file helpers carry data into and out of that folder.
 */
#include "support/minisign_fixture.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/process.h"

namespace tillro::testing {

bool run_program(const std::vector<std::string>& argv, std::string* out) {
  ProgramResult r = run_program_in("", argv);
  // Marks the test as failed but lets it go on, so callers still get whatever output there was.
  if (!r.ok) ADD_FAILURE() << argv[0] << " failed: " << r.err;
  if (out) *out = r.out;
  return r.ok;
}

std::string read_whole(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_whole(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

std::string make_temp_dir(const std::string& prefix) {
  gchar* dir = g_dir_make_tmp((prefix + "-XXXXXX").c_str(), nullptr);
  if (!dir) throw std::runtime_error("cannot make a temporary folder");
  std::string s = dir;
  g_free(dir);
  return s;
}

void remove_tree(const std::string& path) {
  // The length check keeps "", "/" and "/tmp/" away from rm -rf.
  if (path.size() > 5) run_program({"rm", "-rf", "--", path});
}

MinisignKey::MinisignKey() : dir_(make_temp_dir("tillro-minisign")) {
  // -W makes a key without a password, so nothing waits for input.
  run_program({"minisign", "-G", "-W", "-f", "-p", dir_ + "/key.pub", "-s", dir_ + "/key.sec"});
  public_file_ = read_whole(dir_ + "/key.pub");
}

MinisignKey::~MinisignKey() { remove_tree(dir_); }

std::string MinisignKey::public_base64() const {
  // Encodes the whole file, comment line included, not just the key line.
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(public_file_.data()), public_file_.size());
  std::string s = b;
  g_free(b);
  return s;
}

std::string MinisignKey::sign(const std::string& data, bool prehashed, const std::string& trusted_comment) const {
  // Each call reuses this file, so calls on one key must not overlap.
  std::string file = dir_ + "/data";
  write_whole(file, data);
  std::vector<std::string> argv = {"minisign", "-S", "-s", dir_ + "/key.sec", "-m", file, "-x", file + ".minisig"};
  // Goes in after -S and selects the older form that signs the data itself.
  if (!prehashed) argv.insert(argv.begin() + 2, "-l");
  if (!trusted_comment.empty()) {
    argv.push_back("-t");
    argv.push_back(trusted_comment);
  }
  run_program(argv);
  return read_whole(file + ".minisig");
}

}  // namespace tillro::testing
