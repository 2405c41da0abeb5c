/*
 * Prints a web view to a PDF file and makes the calling task wait for the outcome. The task posts
 * the print to the main thread, where it queues for its turn, and then sleeps on a channel that
 * both sides share by reference count, so either may leave first. The signal handlers put the
 * result into the channel and hand the turn on. Around this, the document path prints to a
 * temporary file, checks that something was written and only then moves it to its final name.
 */
#include "documents/print_pdf.h"

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "documents/file_names.h"
#include "documents/print_queue.h"
#include "framework/app.h"
#include "framework/owned.h"

namespace tillro::documents {
namespace {

// Carries the first result of one print from the main thread to the waiting
// task. Each signal handler holds a sender; when every sender has gone
// without a result, the print ended without saying how.
struct PrintChannel {
  // Guards the fields below once the channel is shared; the target is set before that and not
  // changed afterwards.
  std::mutex mu;
  std::condition_variable cv;
  std::optional<Status> result;
  bool started = false;
  int senders = 0;
  bool abandoned = false;  // the task stopped waiting
  std::string target;      // removed when the print ends after the task gave up

  // The first result stays. WebKit emits "finished" after "failed", so the success sent by the
  // second signal must not replace the error.
  void send(Status s) {
    std::lock_guard lock(mu);
    if (!result) result = std::move(s);
    cv.notify_all();
  }
  void start(int n) {
    std::lock_guard lock(mu);
    started = true;
    senders = n;
    cv.notify_all();
  }
  // The waiting task already removed the file when it gave up, but the print may have written it
  // again since; this removes what came late.
  void ended_late() {
    std::lock_guard lock(mu);
    if (abandoned) ::unlink(target.c_str());
  }
};

// Owned by one signal connection. Its share of the turn keeps the queue held for as long as a
// handler can still be called.
struct Sender {
  std::shared_ptr<PrintChannel> channel;
  std::shared_ptr<PrintTurn> turn;
};

// The lock is released before the delete, because the delete may destroy the channel together with
// its mutex.
void drop_sender(gpointer data, GClosure*) {
  auto* s = static_cast<Sender*>(data);
  {
    std::lock_guard lock(s->channel->mu);
    --s->channel->senders;
    s->channel->cv.notify_all();
  }
  // The last sender to go hands the queue on, if "finished" never did.
  delete s;
}

void on_finished(WebKitPrintOperation*, gpointer data) {
  auto* s = static_cast<Sender*>(data);
  s->channel->send(ok_status());
  s->channel->ended_late();
  s->turn->end();
}

// The turn is not ended here: "finished" follows, or the dropped senders release it.
void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* s = static_cast<Sender*>(data);
  s->channel->send(err(std::string("print failed: ") + (error ? error->message : "unknown error")));
  s->channel->ended_late();
}

bool view_belongs_to(App& app, WebKitWebView* view) { return view && !app.label_of(view).empty(); }

// On the main thread: set the print up and start it without a dialog.
void start_print(App& app, WebKitWebView* view, const std::string& uri, std::uint32_t page_size,
                 std::uint32_t orientation, const std::shared_ptr<PrintChannel>& channel,
                 const std::shared_ptr<PrintTurn>& turn) {
  // Copied under the lock so that GTK work runs without holding it. An early return connects no
  // sender, so the turn is released with its last holder and the next print can start.
  bool gave_up;
  {
    std::lock_guard lock(channel->mu);
    gave_up = channel->abandoned;
  }
  if (gave_up) return;  // the task stopped waiting while this print was queued
  // The view is a plain pointer that may have waited in the queue, so it is checked against the
  // app before any use.
  if (!view_belongs_to(app, view)) {
    channel->send(err("could not start the document print: the calling window has no web view"));
    return;
  }
  const GtkPageOrientation orient = orientation == 1 ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT;
  GPtr<WebKitPrintOperation> op(webkit_print_operation_new(view));
  GPtr<GtkPrintSettings> settings(gtk_print_settings_new());
  g_autoptr(GtkPaperSize) paper = gtk_paper_size_new(page_size == 0 ? GTK_PAPER_NAME_LETTER : GTK_PAPER_NAME_A4);
  gtk_print_settings_set_paper_size(settings.get(), paper);
  gtk_print_settings_set_orientation(settings.get(), orient);
  gtk_print_settings_set_printer(settings.get(), file_printer_name().c_str());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  GPtr<GtkPageSetup> setup(gtk_page_setup_new());
  gtk_page_setup_set_paper_size_and_default_margins(setup.get(), paper);
  gtk_page_setup_set_orientation(setup.get(), orient);
  webkit_print_operation_set_page_setup(op.get(), setup.get());
  webkit_print_operation_set_print_settings(op.get(), settings.get());
  // Must come before the handlers are connected: the count of 2 matches the two senders below, and
  // each one lowers it when dropped. Until then a count of 0 means "not started", not "ended".
  channel->start(2);
  g_signal_connect_data(op.get(), "finished", G_CALLBACK(on_finished), new Sender{channel, turn}, drop_sender,
                        GConnectFlags(0));
  g_signal_connect_data(op.get(), "failed", G_CALLBACK(on_failed), new Sender{channel, turn}, drop_sender,
                        GConnectFlags(0));
  // WebKit holds the operation until it has ended.
  webkit_print_operation_print(op.get());
}

// A symbolic link is not followed and counts as no regular file.
bool nonempty_regular_file(const std::string& path, std::uint64_t* size) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return st.st_size > 0;
}

std::uint64_t file_size(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace

// Looked up in GTK's own message catalogue; without a translation the English text comes back.
std::string file_printer_name() { return g_dgettext("gtk30", "Print to File"); }

// The wait begins when the print is posted, so time spent behind other prints counts too: with the
// default, 120 seconds cover queueing and printing together.
Status print_to_pdf(App& app, WebKitWebView* view, const std::string& path, std::uint32_t page_size,
                    std::uint32_t orientation, std::chrono::milliseconds wait) {
  if (path.empty() || path.front() != '/') return err("could not build the PDF output path");
  CharPtr uri_c(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri_c) return err("could not build the PDF output path");
  const std::string uri = uri_c.get();

  auto channel = std::make_shared<PrintChannel>();
  channel->target = path;
  // The strings and the channel are captured by value because the task may have given up and
  // returned before this runs. The app is captured by reference and must still exist then.
  App::run_on_main([&app, view, uri, page_size, orientation, channel] {
    queue_print([&app, view, uri, page_size, orientation, channel](std::shared_ptr<PrintTurn> turn) {
      start_print(app, view, uri, page_size, orientation, channel, turn);
    });
  });

  std::unique_lock lock(channel->mu);
  // The condition is tested before sleeping, so a result that arrived before the lock was taken is
  // not missed. It also ends when both senders have gone without a result.
  bool ended = channel->cv.wait_for(lock, wait, [&] {
    return channel->result.has_value() || (channel->started && channel->senders == 0);
  });
  if (!ended) {
    // Set under the lock, so a print still queued sees it and does not start, and a running one
    // removes its output when it ends.
    channel->abandoned = true;
    ::unlink(path.c_str());
    return err("the document took too long to save");
  }
  if (channel->result) return *channel->result;
  return err("the document print did not complete");
}

Result<Json> print_document_in(App& app, WebKitWebView* view, const std::string& home, const std::string& file_name,
                               std::uint32_t page_size, std::uint32_t orientation, const ProgressSink& progress,
                               std::chrono::milliseconds wait) {
  const std::string name = pdf_file_name(safe_file_name(file_name, std::nullopt));
  auto dir = destination_dir_in(home);
  if (!dir) return err(dir.error());
  if (auto st = create_folder(dir->path); !st) return err(st.error());
  const std::string chosen = unique_path(dir->path, name);
  if (progress) progress(download_progress(name, 0, std::nullopt, 0, "preparing"));

  // The printer writes into a hidden file of our own; the document takes its
  // name only once it is complete.
  auto temp = create_temp(chosen);
  if (!temp) return err("could not create temporary download: " + temp.error());
  // The empty file stays to hold the name; the printer opens it by address.
  temp->fd.reset();

  if (auto printed = print_to_pdf(app, view, temp->path, page_size, orientation, wait); !printed) {
    ::unlink(temp->path.c_str());
    return err(printed.error());
  }
  std::uint64_t size = 0;
  // The temporary file exists from the start, so its presence proves nothing; only a size above 0
  // shows that the printer wrote to it.
  if (!nonempty_regular_file(temp->path, &size)) {
    ::unlink(temp->path.c_str());
    return err("The document PDF was not created.");
  }
  auto moved = move_into_place(temp->path, dir->path, name, chosen);
  if (!moved) {
    ::unlink(temp->path.c_str());
    return err("could not finalize document: " + moved.error());
  }
  // Measured at the returned path, which can differ from the chosen one if that was taken
  // meanwhile.
  size = file_size(*moved);
  if (progress) progress(download_progress(name, size, size, 100, "done"));
  return document_result(*moved, *dir);
}

Result<Json> print_document(App& app, WebKitWebView* view, const std::string& file_name, std::uint32_t page_size,
                            std::uint32_t orientation) {
  // Exceptions become an error result here, so the command's caller sees one kind of failure.
  try {
    return print_document_in(app, view, app.home_dir(), file_name, page_size, orientation,
                             [&app](const Json& p) { app.emit(kDownloadProgressEvent, p); });
  } catch (const std::exception& e) {
    return err(std::string("print task failed: ") + e.what());
  }
}

}  // namespace tillro::documents
