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

namespace tillro::appimage {

namespace {

std::string temp_root() {
  const char* t = std::getenv("TMPDIR");
  struct stat st {};
  if (t && t[0] == '/' && stat(t, &st) == 0 && S_ISDIR(st.st_mode)) return t;
  return "/tmp";
}

// Empties the folder open as `dir`; closes nothing but what it opens itself.
Status empty_dir(int dir, int depth) {
  if (depth > 512) return err("folder tree too deep to remove");
  int dup = fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (dup < 0) return err(std::string("cannot read folder: ") + std::strerror(errno));
  DIR* d = fdopendir(dup);
  if (!d) {
    close(dup);
    return err(std::string("cannot read folder: ") + std::strerror(errno));
  }
  std::vector<std::pair<std::string, bool>> entries;
  while (dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    struct stat st {};
    if (fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    entries.emplace_back(e->d_name, S_ISDIR(st.st_mode));
  }
  closedir(d);
  Status result = ok_status();
  for (const auto& [name, is_dir] : entries) {
    if (is_dir) {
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
    int locked;
    while ((locked = flock(made.lock.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    // A file system that keeps no such locks: the folder goes unmarked, and
    // a clean-up there cannot lock it either, so it is never taken for
    // abandoned.
    if (locked != 0) return made;
    struct stat st {};
    if (fstat(made.lock.get(), &st) == 0 && st.st_nlink > 0) return made;
  }
  return err("cannot keep a temporary folder in " + temp_root() + ": each was removed as it was made");
}

void remove_abandoned_dirs(const std::string& prefix) {
  const std::string root_path = temp_root();
  Fd root(open(root_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) return;
  int dup = fcntl(root.get(), F_DUPFD_CLOEXEC, 0);
  DIR* d = dup >= 0 ? fdopendir(dup) : nullptr;
  if (!d) {
    if (dup >= 0) close(dup);
    return;
  }
  // The names mkdtemp makes: the prefix, a dot and six letters or digits.
  std::vector<std::string> candidates;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() != prefix.size() + 7 || !name.starts_with(prefix + ".")) continue;
    bool random = true;
    for (size_t i = prefix.size() + 1; i < name.size(); ++i)
      random = random && ((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= 'A' && name[i] <= 'Z') ||
                          (name[i] >= '0' && name[i] <= '9'));
    if (random) candidates.push_back(name);
  }
  closedir(d);

  for (const std::string& name : candidates) {
    Fd dir(openat(root.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir || fstat(dir.get(), &st) != 0 || st.st_uid != geteuid()) continue;
    // Held by a live runtime or its app; a lock that cannot be had is in use.
    if (flock(dir.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the folder of that name (another start may have removed it and a
    // new one taken the name since the list was read).
    struct stat named {};
    if (fstatat(root.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino)
      continue;
    fchmod(dir.get(), 0700);
    // Removed while the lock is held, so that a maker that locks it after
    // this finds it gone (make_locked_dir).
    if (empty_dir(dir.get(), 0)) (void)unlinkat(root.get(), name.c_str(), AT_REMOVEDIR);
  }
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
  if (rmdir(path.c_str()) != 0 && errno != ENOENT)
    return err("cannot remove " + path + ": " + (emptied ? std::strerror(errno) : emptied.error()));
  return ok_status();
}

}  // namespace tillro::appimage
