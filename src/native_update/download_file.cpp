#include "native_update/download_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tillro::native_update {
namespace {

struct Place {
  std::string dir;   // the folder, as the target names it
  std::string stem;  // ".<name>.update-"
};

Place place_of(const std::string& target) {
  auto slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  return {dir, "." + base + ".update-"};
}

// The six letters or digits mkstemp puts after the stem.
bool made_by_mkstemp(const std::string& name, const std::string& stem) {
  if (name.size() != stem.size() + 6 || !name.starts_with(stem)) return false;
  for (std::size_t i = stem.size(); i < name.size(); ++i)
    if (!g_ascii_isalnum(name[i])) return false;
  return true;
}

}  // namespace

Result<DownloadFile> make_download_file(const std::string& target) {
  const Place place = place_of(target);
  // Another start's clean-up may take the lock of a file made a moment ago,
  // before its maker does, and remove it; the maker then finds it gone once
  // it has the lock, and makes another.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string path = (place.dir == "/" ? "" : place.dir) + "/" + place.stem + "XXXXXX";
    UniqueFd fd(::mkostemp(path.data(), O_CLOEXEC));
    if (!fd)
      return err("could not write the new AppImage into the folder " + place.dir + ": " + g_strerror(errno));
    int locked;
    while ((locked = ::flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    // A file system that keeps no such locks: the file goes unmarked, and a
    // clean-up there cannot lock it either, so it is never taken for
    // abandoned.
    if (locked != 0) return DownloadFile{std::move(path), std::move(fd)};
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && st.st_nlink > 0) return DownloadFile{std::move(path), std::move(fd)};
  }
  return err("could not write the new AppImage into the folder " + place.dir +
             ": each new file was removed as it was made");
}

void remove_abandoned_downloads(const std::string& target) {
  const Place place = place_of(target);
  UniqueFd dir(::open(place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return;
  int dup = ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
  DIR* d = dup >= 0 ? ::fdopendir(dup) : nullptr;
  if (!d) {
    if (dup >= 0) ::close(dup);
    return;
  }
  std::vector<std::string> candidates;
  while (dirent* e = ::readdir(d))
    if (made_by_mkstemp(e->d_name, place.stem)) candidates.emplace_back(e->d_name);
  ::closedir(d);

  for (const std::string& name : candidates) {
    UniqueFd file(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // Held by a live updater: in use.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the file of that name, and removed while the lock is held, so
    // that a maker that locks it after this finds it gone.
    struct stat named {};
    if (::fstatat(dir.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino)
      continue;
    (void)::unlinkat(dir.get(), name.c_str(), 0);
  }
}

}  // namespace tillro::native_update
