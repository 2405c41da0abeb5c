/*
 * Makes temporary folders named from a prefix and a random suffix, optionally locked through a
 * descriptor on the folder itself, and deletes them with their contents. Both ways of deleting, by
 * path or by a scan for leftovers, share one recursive helper that works relative to open folder
 * descriptors and leaves the emptied top folder for its caller to remove. The scan finds leftovers
 * by the name pattern used when making them, so the two must change together.
 */
#include "appimage_runtime/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "appimage_runtime/fd.h"
#include "framework/claimed_files.h"

namespace tillro::appimage {

namespace {

// A relative, missing or non-folder TMPDIR falls back to /tmp.
std::string temp_root() {
  const char* t = std::getenv("TMPDIR");
  struct stat st {};
  if (t && t[0] == '/' && stat(t, &st) == 0 && S_ISDIR(st.st_mode)) return t;
  return "/tmp";
}

// Empties the folder open as `dir`; closes nothing but what it opens itself.
Status empty_dir(int dir, int depth) {
  if (depth > 512) return err("folder tree too deep to remove");
  // closedir closes the descriptor given to fdopendir, so it gets a duplicate; `dir` itself is
  // still needed for the calls below.
  int dup = fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (dup < 0) return err(std::string("cannot read folder: ") + std::strerror(errno));
  DIR* d = fdopendir(dup);
  if (!d) {
    close(dup);
    return err(std::string("cannot read folder: ") + std::strerror(errno));
  }
  // Names are collected before anything is deleted, so that removals do not disturb the listing. A
  // symbolic link to a folder is recorded as a non-folder, and the link itself is unlinked.
  std::vector<std::pair<std::string, bool>> entries;
  while (dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    struct stat st {};
    if (fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    entries.emplace_back(e->d_name, S_ISDIR(st.st_mode));
  }
  closedir(d);
  Status result = ok_status();
  // One failure does not stop the loop: the rest is still removed, and the last error is the one
  // returned.
  for (const auto& [name, is_dir] : entries) {
    if (is_dir) {
      // Entries cannot be unlinked from a folder without write permission, such as one extracted
      // as 0555.
      fchmodat(dir, name.c_str(), 0700, 0);
      Fd sub(openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!sub) {
        result = err(name + ": " + std::strerror(errno));
        continue;
      }
      if (auto s = empty_dir(sub.get(), depth + 1); !s) result = s;
    }
    if (unlinkat(dir, name.c_str(), is_dir ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
      result = err(name + ": " + std::strerror(errno));
  }
  return result;
}

}  // namespace

Result<std::string> make_private_dir(const std::string& prefix) {
  std::string tmpl = temp_root() + "/" + prefix + ".XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data()))  // mkdtemp makes it 0700
    return err("cannot make a temporary folder in " + temp_root() + ": " + std::strerror(errno));
  return std::string(buf.data());
}

Result<LockedDir> make_locked_dir(const std::string& prefix) {
  // Another start's clean-up may take the lock of a folder made a moment
  // ago, before its maker does, and remove it; the maker then finds it gone
  // once it has the lock, and makes another.
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto dir = make_private_dir(prefix);
    if (!dir) return err(dir.error());
    LockedDir made{*dir, Fd(open(dir->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))};
    if (!made.lock) return err("cannot open " + *dir + ": " + std::strerror(errno));
    // Only `gone` leads to another attempt; with any other answer the folder is returned.
    if (claimed::lock_new(made.lock.get()) != claimed::Made::gone) return made;
  }
  return err("cannot keep a temporary folder in " + temp_root() + ": each was removed as it was made");
}

void remove_abandoned_dirs(const std::string& prefix) {
  const std::string root_path = temp_root();
  Fd root(open(root_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) return;
  auto remove = [&](int dir, const std::string& name) {
    fchmod(dir, 0700);
    if (empty_dir(dir, 0)) (void)unlinkat(root.get(), name.c_str(), AT_REMOVEDIR);
  };
  // The dot ends the prefix: "appimage-run" matches "appimage-run.Ab12Cd" but not
  // "appimage-runner.Ab12Cd".
  claimed::remove_unheld(root.get(), prefix + ".", O_RDONLY | O_DIRECTORY, S_IFDIR, remove);
}

Status remove_tree(const std::string& path) {
  chmod(path.c_str(), 0700);
  Fd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) {
    if (errno == ENOENT) return ok_status();
    return err("cannot remove " + path + ": " + std::strerror(errno));
  }
  Status emptied = empty_dir(dir.get(), 0);
  dir.reset();
  // rmdir decides the outcome: if it succeeds, an earlier error from emptying no longer matters.
  // If it fails, that error is preferred, as it names the entry that stayed.
  if (rmdir(path.c_str()) != 0 && errno != ENOENT)
    return err("cannot remove " + path + ": " + (emptied ? std::strerror(errno) : emptied.error()));
  return ok_status();
}

}  // namespace tillro::appimage
