/*
 * Finds a newer release through the configured endpoints and swaps it in for the running AppImage.
 * Updater::create validates the options, check fetches and parses a feed, and download_and_install
 * takes a Release such as check returns. An install first settles what the signed comment permits,
 * then streams the download into a temporary file and the verifier together, and looks into the
 * file only after the signature holds. The target path is changed by a single rename near the end,
 * so a failure before it leaves the old AppImage in place.
 */
#include "native_update/updater.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/owned.h"
#include "native_update/appimage_format.h"
#include "native_update/archive.h"
#include "native_update/download_file.h"
#include "native_update/signed_release.h"

namespace tillro::native_update {
namespace {

std::string errno_text(int e) { return g_strerror(e); }

Status write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal that interrupts the call before anything was written is no failure; the same
      // bytes are tried again.
      if (errno == EINTR) continue;
      return err(errno_text(errno));
    }
    // write may take fewer bytes than asked: if 4096 of 10000 are written, the loop goes on with
    // the remaining 5904.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return ok_status();
}

// A file that is removed unless it was kept.
struct TempFile {
  // An empty path means there is nothing to remove, which is the state before make_sibling and
  // after keep.
  std::string path;
  UniqueFd fd;
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    // Removed while still locked, so that no other start's clean-up is left
    // to find it.
    if (!path.empty()) ::unlink(path.c_str());
    fd.reset();
  }
  // Gives up only the removal; the descriptor is still closed by the destructor.
  void keep() { path.clear(); }
};

// The temporary file is made from the target's path because rename cannot move a file across
// filesystems.
Status make_sibling(const std::string& target, TempFile& tmp) {
  auto made = make_download_file(target);
  if (!made) return err(made.error());
  tmp.fd = std::move(made->fd);
  tmp.path = std::move(made->path);
  return ok_status();
}

Status sync_dir_of(const std::string& path) {
  auto slash = path.rfind('/');
  // "/opt/a" gives "/opt", "/a" gives "/" and a bare "a" gives the current directory.
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return err(errno_text(errno));
  if (::fsync(fd.get()) != 0) return err(errno_text(errno));
  return ok_status();
}

}  // namespace

// Configuration errors surface here, before any network use. The checks also give check() at least
// one endpoint to try and a callable fetch.
Result<Updater> Updater::create(UpdaterOptions options) {
  if (options.endpoints.empty()) return err("no release feed endpoint is configured");
  if (!options.fetch) return err("no HTTP client is available for the release feed");
  auto key = minisign::parse_public_key_base64(options.pubkey);
  if (!key) return err("invalid updater public key: " + key.error());
  auto current = parse_version(options.current_version);
  if (!current) return err("invalid running version: " + current.error());
  return Updater(std::move(options), *key, std::move(current).value());
}

Status Updater::check_url(const std::string& url) const {
  return address_allowed(url, options_.allow_loopback_http);
}

// Moves on to the next endpoint only when an address is refused or a fetch fails. The first feed
// that arrives decides: a malformed one or a refused download address is an error, and a version
// that is not newer gives an empty optional, even if a later endpoint might offer more.
Result<std::optional<Release>> Updater::check() const {
  std::string last_error;
  for (const auto& endpoint : options_.endpoints) {
    if (auto ok = check_url(endpoint); !ok) {
      last_error = "could not fetch the release feed: " + ok.error();
      continue;
    }
    // Fresh for each endpoint, so the partial body of a failed fetch cannot mix with the next
    // feed.
    std::string body;
    FetchSink sink{
        [](std::optional<std::uint64_t>) {},
        [&body](std::span<const std::uint8_t> chunk) {
          body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
          return ok_status();
        },
    };
    if (auto got = options_.fetch(endpoint, options_.max_feed_bytes, sink); !got) {
      last_error = "could not fetch the release feed: " + got.error();
      continue;
    }
    auto release = parse_feed(body);
    if (!release) return err(release.error());
    if (auto ok = check_url(release->url); !ok) return err("invalid release feed: " + ok.error());
    if (compare(release->version, current_) <= 0) return std::optional<Release>{};
    return std::optional<Release>{std::move(release).value()};
  }
  return err(last_error);
}

Status Updater::download_and_install(const Release& release, const std::string& target,
                                     const ChunkCallback& on_chunk) const {
  // Checked again because the release comes in as an argument and need not have passed through
  // check().
  if (auto ok = check_url(release.url); !ok) return err("could not download the release: " + ok.error());
  auto sig = minisign::parse_signature(release.signature);
  if (!sig) return err("invalid release signature: " + sig.error());
  // The comment is signed apart from the data, so a release signed for
  // another version or file is refused before anything is downloaded.
  if (auto ok = minisign::verify_trusted_comment(key_, *sig); !ok) return err("invalid release signature: " + ok.error());
  if (auto ok = check_signed_release(*sig, release, options_.current_version); !ok)
    return err("invalid release signature: " + ok.error());

  // Read before the download so that a bad target fails early; the mode is kept for the new file.
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return err("could not read the running AppImage: " + errno_text(errno));
  if (!S_ISREG(st.st_mode)) return err("could not read the running AppImage: not a regular file");

  TempFile download;
  if (auto ok = make_sibling(target, download); !ok) return ok;

  minisign::Verifier verifier(key_, *sig);
  std::optional<std::uint64_t> total;
  std::uint64_t received = 0;
  FetchSink sink{
      [&total](std::optional<std::uint64_t> announced) { total = announced; },
      [&](std::span<const std::uint8_t> chunk) -> Status {
        // The file and the verifier must get the same bytes in the same order, since the verdict
        // on the stream later stands for the file. A failed write returns an error, which stops
        // the transfer.
        if (auto ok = write_all(download.fd.get(), chunk); !ok) return err("could not write the new AppImage: " + ok.error());
        verifier.update(chunk);
        received += chunk.size();
        // Reported after the chunk is written, with the length announced when the response began.
        if (on_chunk) on_chunk(chunk.size(), total);
        return ok_status();
      },
  };
  if (auto got = options_.fetch(release.url, options_.max_release_bytes, sink); !got)
    return err("could not download the release: " + got.error());
  // Tested before the signature so that a cut-off download is reported as such and not as a bad
  // signature. Without an announced length only the signature can reveal it.
  if (total && received < *total) return err("could not download the release: the download ended early");
  if (auto ok = verifier.finish(); !ok) return err("invalid release signature: " + ok.error());

  // From here on only verified bytes are handled.
  TempFile* installed = &download;
  // Declared outside the branch because `installed` may point to it until the end. If the download
  // is an archive, both files exist for a while, and the archive itself is removed on return.
  TempFile extracted;
  // Writing left the offset at the end of the file, so it is set back to the start before the
  // content is read.
  if (::lseek(download.fd.get(), 0, SEEK_SET) != 0)
    return err("could not read the new AppImage: " + errno_text(errno));
  auto kind = is_archive(download.fd.get());
  if (!kind) return err("could not read the new AppImage: " + kind.error());
  if (*kind) {
    if (auto ok = make_sibling(target, extracted); !ok) return ok;
    if (auto ok = extract_appimage(download.fd.get(), extracted.fd.get()); !ok)
      return err("could not unpack the release: " + ok.error());
    installed = &extracted;
  }
  // Runs on the file that will be installed, whether it was downloaded directly or unpacked.
  if (auto ok = check_appimage(installed->fd.get()); !ok) return ok;

  // Carries over the old file's permission bits, including execute, without which the new AppImage
  // could not be started. The mask drops the file type: 0100755 becomes 0755.
  if (::fchmod(installed->fd.get(), st.st_mode & 07777) != 0)
    return err("could not replace the AppImage: " + errno_text(errno));
  // The content must reach the disk before the rename; otherwise a crash could leave the target
  // name on an incomplete file.
  if (::fsync(installed->fd.get()) != 0) return err("could not replace the AppImage: " + errno_text(errno));
  // Replaces the target in one step, so anyone opening the path finds either the old file or the
  // new one.
  if (::rename(installed->path.c_str(), target.c_str()) != 0)
    return err("could not replace the AppImage: " + errno_text(errno));
  // The temporary name is gone after the rename, so the destructor has nothing left to unlink.
  installed->keep();
  // The new file is in place; a failed directory sync only weakens durability.
  (void)sync_dir_of(target);
  return ok_status();
}

}  // namespace tillro::native_update
