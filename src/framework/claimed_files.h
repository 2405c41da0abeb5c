#pragma once
// Temporary files and folders marked in use by an flock on them, held by
// the process that made them through a descriptor. The kernel drops such a
// lock when the last process sharing the descriptor ends, however it ends (a
// SIGKILL included), so one that no one holds is what a process ended part
// way left behind; a process id would be no proof, as the number may by then
// name another process. Plain POSIX only: the AppImage runtime, a static
// program of its own, shares it with the shell.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace tillro::claimed {

enum class Made {
  held,      // locked, and still there
  unmarked,  // its file system keeps no locks: it goes unmarked, and a clean-up there cannot lock it either
  gone,      // a clean-up took it before its maker had the lock: make another
};

// Locks what `fd` opens, made a moment ago.
inline Made lock_new(int fd) {
  int locked;
  while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (locked != 0) return Made::unmarked;
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_nlink > 0 ? Made::held : Made::gone;
}

// Whether `name` is `stem` and the six letters or digits that mkstemp and
// mkdtemp put in place of "XXXXXX".
inline bool made_from_template(std::string_view name, std::string_view stem) {
  if (name.size() != stem.size() + 6 || !name.starts_with(stem)) return false;
  for (char c : name.substr(stem.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Removes every entry "<stem>XXXXXX" of the folder open as `dir` that is
// this user's, of type `kind` (S_IFREG, S_IFDIR) and held by no one:
// opened with `open_flags`, locked without waiting, checked to be still the
// entry of that name, then handed to `remove(fd, name)` while the lock is
// held, so that a maker that locks it after this finds it gone. An entry in
// use is never touched.
template <class Remove>
void remove_unheld(int dir, std::string_view stem, int open_flags, mode_t kind, Remove remove) {
  int dup = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  DIR* d = dup >= 0 ? ::fdopendir(dup) : nullptr;
  if (!d) {
    if (dup >= 0) ::close(dup);
    return;
  }
  std::vector<std::string> candidates;
  while (dirent* e = ::readdir(d))
    if (made_from_template(e->d_name, stem)) candidates.emplace_back(e->d_name);
  ::closedir(d);

  for (const std::string& name : candidates) {
    int fd = ::openat(dir, name.c_str(), open_flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    struct stat named {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == kind && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        // Another start may have removed it and a new one taken the name since the list was read.
        ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino)
      remove(fd, name);
    ::close(fd);
  }
}

}  // namespace tillro::claimed
