#include "native_update/download_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "framework/claimed_files.h"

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
    if (claimed::lock_new(fd.get()) != claimed::Made::gone) return DownloadFile{std::move(path), std::move(fd)};
  }
  return err("could not write the new AppImage into the folder " + place.dir +
             ": each new file was removed as it was made");
}

void remove_abandoned_downloads(const std::string& target) {
  const Place place = place_of(target);
  UniqueFd dir(::open(place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return;
  claimed::remove_unheld(dir.get(), place.stem, O_RDONLY | O_NONBLOCK, S_IFREG,
                         [&](int, const std::string& name) { (void)::unlinkat(dir.get(), name.c_str(), 0); });
}

}  // namespace tillro::native_update
