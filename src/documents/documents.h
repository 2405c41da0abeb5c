#pragma once
// Storing documents in ~/tillro: bytes from the web client (`save_document`)
// or a file fetched from an allowed host (`download_document`), with progress
// events and the result record the web client shows in its download toast.
//
// A document is written to a hidden temporary file of its own, flushed and
// moved onto a free name with a rename that never replaces; after any failure
// nothing of it is left on disk.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "documents/documents_dir.h"
#include "framework/config.h"
#include "framework/http.h"
#include "framework/json.h"
#include "framework/result.h"
#include "app_version.h"

namespace tillro {
class App;
}  // namespace tillro

namespace tillro::documents {

inline constexpr std::uint64_t kDocumentSizeLimit = 209'715'200;  // 200 MiB
inline constexpr const char* kDocumentUserAgent = build::kUserAgent;
inline constexpr const char* kDownloadProgressEvent = "tillro-download-progress";

// Receives each `DownloadProgress` payload; the commands send them to every
// web view.
using ProgressSink = std::function<void(const Json&)>;

// One `DownloadProgress` payload, keys in their order.
Json download_progress(const std::string& file_name, std::uint64_t downloaded, std::optional<std::uint64_t> total,
                       std::optional<unsigned> percent, const std::string& state);
void emit_progress(App& app, const std::string& file_name, std::uint64_t downloaded,
                   std::optional<std::uint64_t> total, std::optional<unsigned> percent, const std::string& state);

// The `DocumentDownloadResult` for a stored file.
Json document_result(const std::string& path, const DestinationDir& dir);

// Where documents may be downloaded from.
struct DownloadPolicy {
  std::vector<std::string> https_hosts;  // the service host, its "www." form, the platform API host
  bool plain_http_loopback = false;      // http:// to a loopback host (the local profile only)
  http::Trust trust;
  std::uint64_t limit = kDocumentSizeLimit;
  // "downloading" events are at least this far apart, on this clock (tests
  // drive one of their own); the first piece and the last are always told.
  std::chrono::milliseconds progress_interval{120};
  std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
};

// The policy of this build: the configured service host, and plain http on
// loopback only in the local profile.
DownloadPolicy download_policy(const AppConfig& config);

// "document URL host is not allowed" or "document URL must use HTTPS".
Status check_document_url(const http::Url& url, const DownloadPolicy& policy);

// The commands' work, on a given home folder, sending progress to `progress`.
Result<Json> save_document_in(const std::string& home, const std::string& file_name,
                              std::span<const std::uint8_t> data, const ProgressSink& progress,
                              std::uint64_t limit = kDocumentSizeLimit);
Result<Json> download_document_in(const std::string& home, const std::string& url,
                                  const std::optional<std::string>& file_name, const DownloadPolicy& policy,
                                  const ProgressSink& progress);

// The commands, on the application's home folder and events.
Result<Json> save_document(App& app, const std::string& file_name, std::span<const std::uint8_t> data);
Result<Json> download_document(App& app, const std::string& url, const std::optional<std::string>& file_name);

}  // namespace tillro::documents
