/*
 * Answers a request by turning its path into a relative name, choosing one source, and wrapping
 * the bytes found there in a response. `protocol` decodes and checks the name, then hands it to
 * the bundle or to the baseline. Both look for the named file first and fall back to the index
 * page only for names without an extension. Bundle files are looked up and read from disk on each
 * request, and nothing is kept here between requests.
 */
#include "assets/scheme_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "assets/asset_store.h"
#include "framework/owned.h"
#include "framework/url.h"
#include "build_config.h"

namespace tillro::assets {
namespace {

constexpr std::string_view kIndex = "index.html";
constexpr std::string_view kImmutable = "public, max-age=31536000, immutable";
constexpr std::string_view kRevalidate = "no-cache, must-revalidate";


// Leading slashes removed; nothing left names the index page.
std::string strip_leading_slashes(const std::string& path) {
  // "//a/b" becomes "a/b", while "/" and an empty text both become "index.html".
  const std::size_t first = path.find_first_not_of('/');
  return first == std::string::npos ? std::string(kIndex) : path.substr(first);
}

// The whole file, refusing anything that is not a regular file at the moment
// it is opened (a link swapped in after the check included).
std::optional<std::string> read_regular_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat st {};
  // The check uses the open descriptor, so it concerns the very file that is read below.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

SchemeResponse from_bundle(const std::filesystem::path& bundle, const std::string& relative) {
  if (auto file = protocol_asset_path(bundle, relative)) {
    auto bytes = read_regular_file(*file);
    return bytes ? response_for(std::move(*bytes), relative) : not_found();
  }
  // A missing "assets/app.js" must end as a 404, since the page's HTML would be no use as a
  // script; "settings/profile" goes on to the index page.
  if (path_extension(relative)) return not_found();
  auto index = protocol_asset_path(bundle, kIndex);
  if (!index) return not_found();
  auto bytes = read_regular_file(*index);
  // Passing `kIndex` instead of the requested route gives the answer the content type and cache
  // policy of the page.
  return bytes ? response_for(std::move(*bytes), kIndex) : not_found();
}

SchemeResponse from_baseline(const EmbeddedFiles& baseline, const std::string& relative) {
  if (auto found = baseline.lookup(relative)) return response_for(std::move(found->bytes), relative);
  if (path_extension(relative)) return not_found();
  if (auto index = baseline.lookup(kIndex)) return response_for(std::move(index->bytes), kIndex);
  return not_found();
}

}  // namespace

std::optional<std::filesystem::path> protocol_asset_path(const std::filesystem::path& bundle_dir,
                                                         std::string_view path) {
  auto relative = safe_relative_path(strip_leading_slashes(percent_decode_lossy(path)));
  if (!relative) return std::nullopt;
  // Every folder on the way must be a real folder, and the entry a real file:
  // a bundle never carries links, so one found there is not served.
  std::filesystem::path current = bundle_dir;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = relative->find('/', start);
    current /= relative->substr(start, end == std::string::npos ? std::string::npos : end - start);
    struct stat st {};
    // `lstat` reports a link as a link, so it passes neither the folder test nor the file test.
    // For "assets/app.js" the first round needs a folder and the second a regular file.
    if (::lstat(current.c_str(), &st) != 0) return std::nullopt;
    if (end == std::string::npos) return S_ISREG(st.st_mode) ? std::optional(current) : std::nullopt;
    if (!S_ISDIR(st.st_mode)) return std::nullopt;
    start = end + 1;
  }
}

SchemeResponse response_for(std::string body, std::string_view path) {
  // A standard exception thrown while the answer is built becomes a bare 500 with no headers or
  // body.
  try {
    const std::string_view type = content_type_for(path);
    SchemeResponse response;
    response.status = 200;
    response.headers.reserve(5);
    response.headers.emplace_back("Content-Type", std::string(type));
    response.headers.emplace_back("Content-Length", std::to_string(body.size()));
    // A year of caching (31536000 seconds) without asking again suits only files whose content
    // stays the same under one name. The index page lies outside "assets/" and is revalidated, so
    // a page from a newer bundle can replace it.
    response.headers.emplace_back("Cache-Control", std::string(path.starts_with("assets/") ? kImmutable : kRevalidate));
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (type == "text/html") response.headers.emplace_back("Content-Security-Policy", tillro::build::kSchemePolicy);
    response.body = std::move(body);
    return response;
  } catch (const std::exception&) {
    SchemeResponse failed;
    failed.status = 500;
    return failed;
  }
}

SchemeResponse not_found() {
  SchemeResponse response;
  response.status = 404;
  response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  response.body = "Not found";
  return response;
}

SchemeResponse protocol(const AssetStore* store, const EmbeddedFiles& baseline, const SchemeRequest& request) {
  const std::string relative =
      strip_leading_slashes(percent_decode_lossy(request.path.empty() ? std::string_view("/") : request.path));
  if (!safe_relative_path(relative)) return not_found();

  if (store) {
    // Copy the record and let go of the lock before touching any file.
    if (auto active = store->active()) {
      // Once the bundle's folder is accepted its answer is final, a 404 included. The baseline
      // serves only when there is no store, no active record or no valid folder.
      if (auto bundle = store->valid_asset_dir(active->dir)) return from_bundle(*bundle, relative);
    }
  }
  return from_baseline(baseline, relative);
}

}  // namespace tillro::assets
