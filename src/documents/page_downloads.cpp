/*
 * Takes over downloads in the app's web context and turns them into stored documents. The start
 * handler cancels a download whose page is not of the app's own origin; otherwise it hangs a state
 * record on the download object, which the later signal handlers share. Choosing the destination
 * fixes the name and creates the temporary file, incoming data is counted against the limit and
 * reported as progress, and the finish moves the file into place. WebKit emits "finished" after
 * "failed" too, so the finish handler has to look at the failure flag first.
 */
#include "documents/page_downloads.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "documents/file_names.h"
#include "framework/app.h"
#include "framework/log.h"
#include "framework/owned.h"
#include "framework/url.h"

namespace tillro::documents {
namespace {

constexpr const char* kTarget = "tillro::documents::page_downloads";

struct PageDownload {
  App* app = nullptr;
  std::uint64_t limit = 0;
  std::string home;
  std::string folder;  // ~/tillro
  std::string name;    // the safe name asked for
  std::string chosen;  // the free path it was given
  std::string temp;    // the hidden sibling WebKit writes to
  std::uint64_t received = 0;
  std::optional<unsigned> last_percent;
  bool failed = false;
};

PageDownload* state_of(WebKitDownload* download) {
  return static_cast<PageDownload*>(g_object_get_data(G_OBJECT(download), "tillro-page-download"));
}

// A length of 0 counts as unknown, which also keeps the percentage from dividing by zero.
std::optional<std::uint64_t> expected_size(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 n = response ? webkit_uri_response_get_content_length(response) : 0;
  return n > 0 ? std::optional<std::uint64_t>(n) : std::nullopt;
}

// Clearing the path makes a second call do nothing, as happens when "finished" follows "failed".
void drop_temp(PageDownload& d) {
  if (!d.temp.empty()) ::unlink(d.temp.c_str());
  d.temp.clear();
}

// Returning TRUE tells WebKit the destination is settled here, even when the download was just
// cancelled; FALSE leaves it to WebKit's default handling.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  PageDownload* d = state_of(download);
  if (!d) return FALSE;
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // A blob: or data: address says nothing about the document: only the name the page gave counts.
  const bool named_by_address = uri && (g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:"));
  d->name = safe_file_name(suggested ? std::optional<std::string>(suggested) : std::nullopt,
                           named_by_address ? std::optional<std::string>(uri) : std::nullopt);
  auto dir = destination_dir_in(d->home);
  std::string problem;
  std::optional<TempFile> temp;
  if (!dir) {
    problem = dir.error();
  } else if (auto made = create_folder(dir->path); !made) {
    problem = made.error();
  } else {
    d->folder = dir->path;
    d->chosen = unique_path(d->folder, d->name);
    auto t = create_temp(d->chosen);
    if (t) temp = std::move(*t);
    else problem = t.error();
  }
  if (!temp) {
    log::warn(kTarget, "cannot store a page download: " + problem);
    d->failed = true;
    webkit_download_cancel(download);
    return TRUE;
  }
  d->temp = temp->path;
  // Only the descriptor is closed. The empty file stays and holds the name until WebKit writes to
  // it by address.
  temp->fd.reset();
  // The placeholder is ours (made with O_EXCL); WebKit may write over it, and only over it.
  webkit_download_set_allow_overwrite(download, TRUE);
  const std::string target = take_string(g_filename_to_uri(d->temp.c_str(), nullptr, nullptr));
  webkit_download_set_destination(download, target.c_str());
  emit_progress(*d->app, d->name, 0, expected_size(download), std::nullopt, "downloading");
  return TRUE;
}

void on_received_data(WebKitDownload* download, guint64 length, gpointer) {
  PageDownload* d = state_of(download);
  if (!d || d->failed) return;
  d->received += length;
  const auto total = expected_size(download);
  // The announced size is tested as well, so a response that declares too much stops at its first
  // chunk instead of after filling the limit.
  if (d->received > d->limit || (total && *total > d->limit)) {
    log::warn(kTarget, d->name + " is larger than the 200 MB limit");
    d->failed = true;
    webkit_download_cancel(download);
    return;
  }
  std::optional<unsigned> percent;
  // With 50 of 200 bytes received this gives 25. The cap at 100 covers a response that delivers
  // more than it announced.
  if (total) percent = static_cast<unsigned>(std::min<std::uint64_t>(100, d->received * 100 / *total));
  // Chunks that leave the percentage unchanged send no event. With an unknown total there is no
  // percentage, so every chunk is reported.
  if (percent && percent == d->last_percent) return;
  d->last_percent = percent;
  emit_progress(*d->app, d->name, d->received, total, percent, "downloading");
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  PageDownload* d = state_of(download);
  if (!d) return;
  d->failed = true;
  log::warn(kTarget, "a page download failed: " + std::string(error && error->message ? error->message : "unknown"));
  drop_temp(*d);
}

void on_finished(WebKitDownload* download, gpointer) {
  PageDownload* d = state_of(download);
  if (!d) return;
  if (d->failed || d->temp.empty()) {
    drop_temp(*d);
    return;
  }
  auto moved = move_into_place(d->temp, d->folder, d->name, d->chosen);
  if (!moved) {
    log::warn(kTarget, "could not finalize " + d->name + ": " + moved.error());
    drop_temp(*d);
    return;
  }
  // The file now has its final name, so there is no temporary file left to remove.
  d->temp.clear();
  log::info(kTarget, "stored a page download as " + *moved);
  emit_progress(*d->app, d->name, d->received, d->received, 100, "done");
}

// A download without a web view, or whose view has no address, counts as foreign and is refused.
bool started_by_app(App& app, WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
  return page && origin_of(page) == app.config().capability.local_origin;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto& [app, limit] = *static_cast<std::pair<App*, std::uint64_t>*>(data);
  if (!started_by_app(*app, download)) {
    log::info(kTarget, "cancelled a download no page of the app started");
    webkit_download_cancel(download);
    return;
  }
  auto* d = new PageDownload{.app = app, .limit = limit, .home = app->home_dir()};
  // The download owns the record from here: it is deleted when the download object is destroyed,
  // so handlers must not keep the pointer.
  g_object_set_data_full(G_OBJECT(download), "tillro-page-download", d,
                         [](gpointer p) { delete static_cast<PageDownload*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "received-data", G_CALLBACK(on_received_data), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

// The pair belongs to the signal connection and is freed when that is disconnected. It holds the
// app by pointer, so the app must outlive the connection.
void install_page_downloads(App& app, std::uint64_t limit) {
  auto* data = new std::pair<App*, std::uint64_t>(&app, limit);
  g_signal_connect_data(app.web_context(), "download-started", G_CALLBACK(on_download_started), data,
                        [](gpointer p, GClosure*) { delete static_cast<std::pair<App*, std::uint64_t>*>(p); },
                        GConnectFlags(0));
}

}  // namespace tillro::documents
