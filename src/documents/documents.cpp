/*
 * Stores documents in the user's folder, either from bytes already in memory or by streaming a
 * download. Both routes share one sequence: clean the name, create the folder, choose a free path,
 * write a temporary file beside it, close that file, then move it into place without replacing
 * anything. The first failure is kept in a local until the temporary file has been removed, and
 * then returned. Progress goes to a sink that the App-facing wrappers connect to an event, so the
 * work itself needs no App.
 */
#include "documents/documents.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include "build_config.h"
#include "documents/file_names.h"
#include "framework/app.h"
#include "framework/owned.h"

namespace tillro::documents {
namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // The test subtracts instead of adding, because the sum itself could wrap round to a small
  // number.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// 1500 of 2000 bytes gives 150000 / 2000 = 75. An unknown or zero total gives no value, which also
// avoids dividing by zero, and more bytes than announced stay at 100.
std::optional<unsigned> percent_of(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
  if (!total || *total == 0) return std::nullopt;
  // Multiplying first keeps the precision of the whole-number division; the guard stops that
  // product from wrapping.
  std::uint64_t times =
      downloaded > std::numeric_limits<std::uint64_t>::max() / 100 ? std::numeric_limits<std::uint64_t>::max()
                                                                    : downloaded * 100;
  std::uint64_t p = times / *total;
  return static_cast<unsigned>(p > 100 ? 100 : p);
}

std::string system_error(int e) { return std::strerror(e); }

// Writes everything or returns the errno of the failure.
int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A short write is normal, so the next round starts after the bytes already taken.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Flushes (a failure there is ignored, as the rename still tells) and closes.
int finish_file(UniqueFd& fd) {
  ::fsync(fd.get());
  return fd.close();
}

std::uint64_t file_size(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The documents folder, created with its ancestors.
Result<DestinationDir> prepare_folder(const std::string& home) {
  auto dir = destination_dir_in(home);
  if (!dir) return dir;
  if (auto st = create_folder(dir->path); !st) return err(st.error());
  return dir;
}

Result<Json> finish_stored(const std::string& path, const DestinationDir& dir, const std::string& name,
                           const ProgressSink& progress) {
  // The size is read from the stored file, so the closing event tells what is on disk; if stat
  // fails it tells 0.
  std::uint64_t size = file_size(path);
  if (progress) progress(download_progress(name, size, size, 100, "done"));
  return document_result(path, dir);
}

bool is_loopback(const std::string& host) {
  if (host == "localhost" || host == "127.0.0.1") return true;
  if (host.find(':') == std::string::npos) return false;
  GPtr<GInetAddress> a(g_inet_address_new_from_string(host.c_str()));
  return a && g_inet_address_get_family(a.get()) == G_SOCKET_FAMILY_IPV6 && g_inet_address_get_is_loopback(a.get());
}

// Goes through the URL parser so that a port is dropped the same way as in the URLs compared
// later. A text that does not parse gives an empty host.
std::string host_of(const std::string& host_and_port) {
  auto u = http::parse_url("https://" + host_and_port + "/");
  return u ? u->host : std::string();
}

}  // namespace

Json download_progress(const std::string& file_name, std::uint64_t downloaded, std::optional<std::uint64_t> total,
                       std::optional<unsigned> percent, const std::string& state) {
  Json j = Json::object();
  j["fileName"] = display_text(file_name);
  j["downloaded"] = downloaded;
  j["total"] = total ? Json(*total) : Json(nullptr);
  j["percent"] = percent ? Json(*percent) : Json(nullptr);
  j["state"] = state;
  return j;
}

void emit_progress(App& app, const std::string& file_name, std::uint64_t downloaded,
                   std::optional<std::uint64_t> total, std::optional<unsigned> percent, const std::string& state) {
  app.emit(kDownloadProgressEvent, download_progress(file_name, downloaded, total, percent, state));
}

Json document_result(const std::string& path, const DestinationDir& dir) {
  Json j = Json::object();
  j["path"] = display_text(path);
  j["fileName"] = display_text(base_name(path));
  j["folder"] = dir.display;
  j["platform"] = dir.platform;
  j["shared"] = false;
  return j;
}

DownloadPolicy download_policy(const AppConfig& config) {
  DownloadPolicy p;
  std::string service = host_of(config.service_host);
  // An unusable service host adds nothing to the list, which leaves loopback as the only permitted
  // source.
  if (!service.empty()) {
    p.https_hosts.push_back(service);
    p.https_hosts.push_back("www." + service);
  }
  p.plain_http_loopback = std::string_view(build::kProfile) == "local";
  p.trust.ca_file = config.extra_ca_file;
  return p;
}

// The host is judged before the scheme, so an unlisted host gets the host error whatever its
// scheme. HTTPS to loopback passes in every profile; plain HTTP passes only for loopback and only
// when the policy says so, never for a listed host.
Status check_document_url(const http::Url& url, const DownloadPolicy& policy) {
  const std::string& host = url.host;
  bool listed = false;
  for (const auto& h : policy.https_hosts)
    if (!host.empty() && host == h) listed = true;
  const bool loopback = is_loopback(host);
  if (!listed && !loopback) return err("document URL host is not allowed");
  if (url.scheme == "https") return ok_status();
  if (loopback && url.scheme == "http" && policy.plain_http_loopback) return ok_status();
  return err("document URL must use HTTPS");
}

Result<Json> save_document_in(const std::string& home, const std::string& file_name,
                              std::span<const std::uint8_t> data, const ProgressSink& progress, std::uint64_t limit) {
  // Checked before anything touches the disk, so an oversized document does not even create the
  // folder.
  if (data.size() > limit) return err("document is larger than the 200 MB limit");
  // A blank name would fall back to the last segment of the service URL
  // ending in that blank name, which always reads as "document".
  const std::string name = safe_file_name(file_name, std::nullopt);
  auto dir = prepare_folder(home);
  if (!dir) return err(dir.error());
  const std::string chosen = unique_path(dir->path, name);
  auto temp = create_temp(chosen);
  if (!temp) return err("could not create temporary download: " + temp.error());

  std::optional<std::string> failure;
  std::string stored;
  // The steps run as one chain, so each starts only if the one before it succeeded, and a single
  // place below cleans up after whichever failed.
  if (int e = write_all(temp->fd.get(), data.data(), data.size()); e != 0) {
    failure = "could not save document: " + system_error(e);
    temp->fd.reset();
  } else if (int c = finish_file(temp->fd); c != 0) {
    failure = "could not save document: " + system_error(c);
  } else if (auto moved = move_into_place(temp->path, dir->path, name, chosen); !moved) {
    failure = "could not finalize document: " + moved.error();
  } else {
    stored = *moved;
  }
  // A successful move has already taken the temporary name away, so there is something to remove
  // only after a failure.
  if (failure) ::unlink(temp->path.c_str());

  const std::uint64_t count = data.size();
  // An empty document has no percentage here, just as percent_of gives none for a zero total; the
  // done event that follows a success says 100.
  if (progress)
    progress(download_progress(name, count, count, count == 0 ? std::nullopt : std::optional<unsigned>(100),
                               "downloading"));
  if (failure) return err(*failure);
  return finish_stored(stored, *dir, name, progress);
}

Result<Json> download_document_in(const std::string& home, const std::string& url,
                                  const std::optional<std::string>& file_name, const DownloadPolicy& policy,
                                  const ProgressSink& progress) {
  auto parsed = http::parse_url(url);
  if (!parsed) return err("invalid document URL: " + parsed.error());
  // Refused before the folder is made, so a forbidden URL leaves no trace on disk.
  if (auto ok = check_document_url(*parsed, policy); !ok) return err(ok.error());

  const std::string name = safe_file_name(file_name, url);
  auto dir = prepare_folder(home);
  if (!dir) return err(dir.error());
  const std::string chosen = unique_path(dir->path, name);

  // The handlers below share these locals by reference, so they must not be called after this
  // function returns.
  std::optional<TempFile> temp;
  std::optional<std::uint64_t> total;
  std::uint64_t downloaded = 0;
  std::optional<Clock::time_point> last_event;

  http::Request req;
  req.url = url;
  req.headers = {{"Cache-Control", "no-cache"}, {"User-Agent", kDocumentUserAgent}};
  req.limit = policy.limit;
  req.read_size = 65536;
  req.trust = policy.trust;
  // A redirect target has to pass the same rule as the first URL; otherwise an allowed host could
  // send the download to one that is not.
  req.check_redirect = [&policy](const http::Url& next) { return check_document_url(next, policy); };

  http::Handlers handlers;
  handlers.on_response = [&](const http::Response& r) -> Status {
    total = r.content_length;
    // The file is made only once a response arrives, so a request that fails earlier has nothing
    // to clean up. on_data relies on this having run.
    auto made = create_temp(chosen);
    if (!made) return err("could not create temporary download: " + made.error());
    temp = std::move(*made);
    return ok_status();
  };
  handlers.on_data = [&](std::span<const std::uint8_t> piece) -> Status {
    downloaded = saturating_add(downloaded, piece.size());
    if (int e = write_all(temp->fd.get(), piece.data(), piece.size()); e != 0)
      return err("could not save document: " + system_error(e));
    const auto now = policy.clock ? policy.clock() : Clock::now();
    // With a 120 ms interval, pieces at 0, 50 and 130 ms produce events for the first and third.
    // The byte count keeps growing in between, so a skipped event loses no progress. The final
    // piece can be recognised only when the server announced a total.
    if (!last_event || now - *last_event >= policy.progress_interval || (total && downloaded == *total)) {
      if (progress) progress(download_progress(name, downloaded, total, percent_of(downloaded, total), "downloading"));
      last_event = now;
    }
    return ok_status();
  };

  http::Outcome o = http::fetch(req, handlers);

  std::optional<std::string> failure;
  switch (o.failure) {
    case http::Failure::None: break;
    case http::Failure::Request: failure = "document request failed: " + o.message; break;
    case http::Failure::TooLarge: failure = "document is larger than the 200 MB limit"; break;
    case http::Failure::Read: failure = "could not read document: " + o.message; break;
    case http::Failure::Incomplete: failure = "document download was incomplete"; break;
    case http::Failure::Handler: failure = o.message; break;
  }
  // No file means that either no response came or the file could not be made; both leave nothing
  // to close or remove.
  if (!temp) return err(failure ? *failure : "could not create temporary download: no response");

  // Closed even after a failure, but a close error does not hide the earlier and more telling one.
  if (int c = finish_file(temp->fd); c != 0 && !failure) failure = "could not save document: " + system_error(c);
  // Compares against the announced length in both directions, so extra bytes fail as well as
  // missing ones.
  if (!failure && total && downloaded != *total) failure = "document download was incomplete";
  std::string stored;
  if (!failure) {
    auto moved = move_into_place(temp->path, dir->path, name, chosen);
    if (moved)
      stored = *moved;
    else
      failure = "could not finalize document: " + moved.error();
  }
  if (failure) {
    ::unlink(temp->path.c_str());
    return err(*failure);
  }
  return finish_stored(stored, *dir, name, progress);
}

namespace {

// The sink holds a reference, so the App must outlive it; the callers use it only within their own
// call.
ProgressSink app_sink(App& app) {
  return [&app](const Json& payload) { app.emit(kDownloadProgressEvent, payload); };
}

}  // namespace

Result<Json> save_document(App& app, const std::string& file_name, std::span<const std::uint8_t> data) {
  // Exceptions such as a failed allocation become an ordinary error result here, so they do not
  // escape to the caller.
  try {
    return save_document_in(app.home_dir(), file_name, data, app_sink(app));
  } catch (const std::exception& e) {
    return err(std::string("save task failed: ") + e.what());
  }
}

Result<Json> download_document(App& app, const std::string& url, const std::optional<std::string>& file_name) {
  try {
    return download_document_in(app.home_dir(), url, file_name, download_policy(app.config()), app_sink(app));
  } catch (const std::exception& e) {
    return err(std::string("download task failed: ") + e.what());
  }
}

}  // namespace tillro::documents
