#include "documents/receipt_print.h"

#include <gtk/gtkunixprint.h>
#include <jsc/jsc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <optional>
#include <utility>

#include "documents/documents_dir.h"
#include "documents/file_names.h"
#include "documents/print_pdf.h"
#include "documents/print_queue.h"
#include "documents/receipt_paper.h"
#include "framework/app.h"
#include "framework/json.h"
#include "framework/log.h"
#include "framework/owned.h"
#include "framework/url.h"

namespace tillro::documents {

// One receipt on its way: its markup, the hidden view it is laid out in and
// the print of it. Main thread only.
struct ReceiptJob {
  std::shared_ptr<ReceiptPrinter> owner;
  std::string markup;
  std::string window_label;
  std::shared_ptr<PrintTurn> turn;
  GtkWidget* window = nullptr;  // the off-screen window that holds the view
  WebKitWebView* view = nullptr;
  int navigations = 0;
  double height_mm = 0;
  bool asked = false;  // the printer was chosen in the dialog for this receipt
  std::string printer;
  std::optional<std::string> temp;  // the hidden file a receipt printed to file goes to
  std::optional<std::string> failure;
  bool printer_missing = false;
  bool answered = false;  // the dialog was answered
  bool ended = false;

  ~ReceiptJob() {
    if (window) gtk_widget_destroy(window);
    if (temp) ::unlink(temp->c_str());
  }
};

namespace {

using JobPtr = std::shared_ptr<ReceiptJob>;

constexpr const char* kTarget = "tillro::documents::receipts";
// The isolated script worlds the shell reads the app's page and the receipt
// in: nothing of the page's own scripts reaches them.
constexpr const char* kReaderWorld = "tillro-receipt-reader";
constexpr const char* kMeasureWorld = "tillro-receipt-measure";
// The receipt view shows the markup and what it refers to on the app's
// origin, and nothing else: no script, no connection, no frame.
constexpr const char* kReceiptPolicy =
    "default-src 'none'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; font-src 'self' data:";
constexpr double kMmPerInch = 25.4;
constexpr int kViewHeightPx = 600;

// Runs `fn` from the main loop, outside whatever signal emission is running.
void later(std::function<void()> fn) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Connects a handler whose data is a hold on the job, given back with the
// connection.
void connect_job(gpointer instance, const char* signal, GCallback handler, const JobPtr& job) {
  g_signal_connect_data(instance, signal, handler, new JobPtr(job),
                        [](gpointer data, GClosure*) { delete static_cast<JobPtr*>(data); }, GConnectFlags(0));
}

JobPtr job_of(gpointer data) { return *static_cast<JobPtr*>(data); }

// Reads the filled receipt of the page's receipt frame, once per frame: the
// frame stays a moment after its print, and a second request must not print
// it again. Null when there is no such frame of the app's receipt page.
std::string reader_script(const std::string& origin) {
  return "(() => {"
         "const origin = " + Json(origin).dump() + ", path = " + Json(kReceiptPagePath).dump() + ";"
         "const frame = document.getElementById(" + Json(kReceiptFrameId).dump() + ");"
         "if (!(frame instanceof HTMLIFrameElement)) return null;"
         "const taken = window.__tillroReceiptsTaken || (window.__tillroReceiptsTaken = new WeakSet());"
         "if (taken.has(frame)) return null;"
         "let doc = null;"
         "try { doc = frame.contentDocument; } catch (e) { return null; }"
         "if (!doc || !doc.documentElement) return null;"
         "const at = doc.location;"
         "if (at.protocol + '//' + at.host !== origin || at.pathname !== path) return null;"
         "taken.add(frame);"
         "return '<!DOCTYPE html>' + doc.documentElement.outerHTML;"
         "})()";
}

// The height of the laid-out receipt in CSS pixels, once its fonts are in.
constexpr const char* kMeasureScript =
    "await document.fonts.ready;"
    "const body = document.body;"
    "if (!body) return 0;"
    "const box = body.getBoundingClientRect();"
    "const margin = parseFloat(getComputedStyle(body).marginBottom) || 0;"
    "return Math.max(box.bottom + window.scrollY + margin, body.scrollHeight);";

int css_px(double mm) { return static_cast<int>(std::lround(mm / kMmPerInch * 96.0)); }

bool nonempty_regular_file(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

std::string describe(const ReceiptOutcome& o) {
  switch (o.kind) {
    case ReceiptOutcome::Kind::Printed: return "receipt printed on " + o.detail;
    case ReceiptOutcome::Kind::SavedToFile: return "receipt saved as " + o.detail;
    case ReceiptOutcome::Kind::Cancelled: return "receipt not printed: no printer was chosen";
    case ReceiptOutcome::Kind::Failed: return "receipt not printed: " + o.detail;
    case ReceiptOutcome::Kind::NotAReceipt: return "a print request without a receipt: nothing printed";
  }
  return {};
}

// Ends a job once: its view goes, the queue moves on, observers hear of it.
// The view is destroyed from the main loop, never inside one of its own
// print operation's signals.
void finish(const JobPtr& job, ReceiptOutcome outcome) {
  if (job->ended) return;
  job->ended = true;
  if (job->temp) {
    ::unlink(job->temp->c_str());
    job->temp.reset();
  }
  later([job, outcome = std::move(outcome)] {
    if (job->window) gtk_widget_destroy(std::exchange(job->window, nullptr));
    job->view = nullptr;
    job->turn.reset();
    job->owner->report(outcome);
  });
}

void fail(const JobPtr& job, std::string why) { finish(job, {ReceiptOutcome::Kind::Failed, std::move(why)}); }

// The receipt view loads the markup it was given and nothing after it.
gboolean on_receipt_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                           gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* job = static_cast<JobPtr*>(data)->get();
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && job->navigations++ == 0) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

GtkWidget* on_receipt_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_receipt_print(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }

}  // namespace

// ---- ReceiptPrinter ----------------------------------------------------------

ReceiptPrinter::ReceiptPrinter(App& app, ReceiptPrintOptions options) : app_(app), options_(std::move(options)) {}

ReceiptPrintOptions ReceiptPrinter::default_options(const App& app) {
  return {app.app_data_dir() + "/" + kReceiptSettingsFile, app.home_dir(), app.config().capability.local_origin};
}

void ReceiptPrinter::watch(WebKitWebView* view) {
  using Weak = std::weak_ptr<ReceiptPrinter>;
  g_signal_connect_data(
      view, "print", G_CALLBACK(+[](WebKitWebView* v, WebKitPrintOperation*, gpointer data) -> gboolean {
        // Nothing waits here (the page may be blocked until this answer): the
        // request to read the receipt goes out now, as early as it can, while
        // the page still shows the frame, and is answered when the page runs.
        if (auto printer = static_cast<Weak*>(data)->lock()) printer->read_receipt(v);
        return TRUE;
      }),
      new Weak(weak_from_this()), [](gpointer data, GClosure*) { delete static_cast<Weak*>(data); }, GConnectFlags(0));
}

void ReceiptPrinter::read_receipt(WebKitWebView* view) {
  const std::string label = app_.label_of(view);
  if (label.empty() || origin_of(webkit_web_view_get_uri(view)) != options_.app_origin) {
    report({ReceiptOutcome::Kind::NotAReceipt, {}});
    return;
  }
  struct Reading {
    std::weak_ptr<ReceiptPrinter> printer;
    std::string label;
  };
  const std::string script = reader_script(options_.app_origin);
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), static_cast<gssize>(script.size()), kReaderWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
        GPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
        auto printer = reading->printer.lock();
        if (!printer) return;
        if (!value || !jsc_value_is_string(value.get())) {
          printer->report({ReceiptOutcome::Kind::NotAReceipt, {}});
          return;
        }
        std::string markup = take_string(jsc_value_to_string(value.get()));
        if (markup.size() > kMaxReceiptMarkup) {
          printer->report({ReceiptOutcome::Kind::Failed, "the receipt is too large to print"});
          return;
        }
        printer->print_markup(std::move(markup), reading->label);
      },
      new Reading{weak_from_this(), label});
}

void ReceiptPrinter::print_markup(std::string markup, std::string window_label) {
  auto job = std::make_shared<ReceiptJob>();
  job->owner = shared_from_this();
  job->markup = std::move(markup);
  job->window_label = std::move(window_label);
  queue_print([job](std::shared_ptr<PrintTurn> turn) {
    job->turn = std::move(turn);
    job->owner->render(job);
  });
}

// Lays the receipt out in a view of its own, off-screen and as wide as the
// paper, with the app's stylesheets but none of its scripts.
void ReceiptPrinter::render(const JobPtr& job) {
  GPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript_markup(settings.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context(), "settings",
                                            settings.get(), "default-content-security-policy", kReceiptPolicy,
                                            nullptr));
  job->view = view;
  job->window = gtk_offscreen_window_new();
  gtk_widget_set_size_request(GTK_WIDGET(view), css_px(kReceiptWidthMm), kViewHeightPx);
  gtk_container_add(GTK_CONTAINER(job->window), GTK_WIDGET(view));
  gtk_widget_show_all(job->window);

  connect_job(view, "decide-policy", G_CALLBACK(on_receipt_policy), job);
  g_signal_connect(view, "create", G_CALLBACK(on_receipt_create), nullptr);
  g_signal_connect(view, "print", G_CALLBACK(on_receipt_print), nullptr);
  connect_job(view, "load-failed",
              G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char*, GError* error, gpointer data) -> gboolean {
                fail(job_of(data), std::string("the receipt could not be laid out: ") +
                                       (error ? error->message : "unknown error"));
                return TRUE;
              }),
              job);
  connect_job(view, "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                fail(job_of(data), "the receipt view stopped");
              }),
              job);
  connect_job(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                if (event != WEBKIT_LOAD_FINISHED) return;
                JobPtr job = job_of(data);
                if (job->ended) return;
                webkit_web_view_call_async_javascript_function(
                    v, kMeasureScript, -1, nullptr, kMeasureWorld, nullptr, nullptr,
                    [](GObject* source, GAsyncResult* result, gpointer held) {
                      std::unique_ptr<JobPtr> job(static_cast<JobPtr*>(held));
                      ErrorPtr error;
                      GPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
                          WEBKIT_WEB_VIEW(source), result, out_ptr(error)));
                      if (!value || !jsc_value_is_number(value.get())) {
                        fail(*job, "the receipt could not be measured: " + message_of(error, "no height"));
                        return;
                      }
                      (*job)->owner->measured(*job, jsc_value_to_double(value.get()));
                    },
                    new JobPtr(job));
              }),
              job);

  const std::string base = options_.app_origin + kReceiptPagePath;
  webkit_web_view_load_html(view, job->markup.c_str(), base.c_str());
}

void ReceiptPrinter::measured(const JobPtr& job, double height_px) {
  if (job->ended) return;
  job->height_mm = receipt_height_mm(height_px);
  choose_route(job);
}

// The kept printer, or the dialog when none is kept.
void ReceiptPrinter::choose_route(const JobPtr& job) {
  GPtr<GtkPrintSettings> kept = load_receipt_settings(options_.settings_file);
  if (!kept) {
    ask_for_printer(job, nullptr);
    return;
  }
  print_with(job, kept.get());
}

void ReceiptPrinter::ask_for_printer(const JobPtr& job, GtkPrintSettings* preset) {
  job->asked = true;
  GtkWindow* parent = app_.window(job->window_label);
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent);
  auto* chooser = GTK_PRINT_UNIX_DIALOG(dialog);
  GPtr<GtkPrintSettings> settings = receipt_print_settings(preset, job->height_mm);
  GPtr<GtkPageSetup> setup = receipt_page_setup(job->height_mm);
  gtk_print_unix_dialog_set_settings(chooser, settings.get());
  gtk_print_unix_dialog_set_page_setup(chooser, setup.get());
  gtk_print_unix_dialog_set_manual_capabilities(
      chooser, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_GENERATE_PDF | GTK_PRINT_CAPABILITY_COPIES |
                                    GTK_PRINT_CAPABILITY_COLLATE));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  connect_job(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                JobPtr job = job_of(data);
                auto* chooser = GTK_PRINT_UNIX_DIALOG(d);
                GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(chooser);
                GPtr<GtkPrintSettings> chosen;
                job->answered = true;
                if (response == GTK_RESPONSE_OK && printer) {
                  chosen.reset(gtk_print_unix_dialog_get_settings(chooser));
                  gtk_print_settings_set_printer(chosen.get(), gtk_printer_get_name(printer));
                }
                gtk_widget_destroy(GTK_WIDGET(d));
                if (!chosen) {
                  finish(job, {ReceiptOutcome::Kind::Cancelled, {}});
                  return;
                }
                const auto& file = job->owner->options().settings_file;
                if (auto kept = store_receipt_settings(file, chosen.get()); !kept)
                  log::warn(kTarget, kept.error());  // this receipt still prints
                job->owner->print_with(job, chosen.get());
              }),
              job);
  // A dialog closed with its window answers nothing: the receipt is not printed.
  connect_job(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                JobPtr job = job_of(data);
                if (!job->answered) finish(job, {ReceiptOutcome::Kind::Cancelled, {}});
              }),
              job);
  gtk_widget_show(dialog);
}

// Prints without a dialog on the chosen printer; the file printer writes a
// PDF into ~/tillro, through a hidden file that takes its name when complete.
void ReceiptPrinter::print_with(const JobPtr& job, GtkPrintSettings* chosen) {
  if (job->ended) return;
  const char* name = gtk_print_settings_get_printer(chosen);
  job->printer = name ? name : "";
  GPtr<GtkPrintSettings> settings = receipt_print_settings(chosen, job->height_mm);
  if (job->printer == file_printer_name()) {
    auto dir = destination_dir_in(options_.home);
    if (!dir) return fail(job, dir.error());
    if (auto made = create_folder(dir->path); !made) return fail(job, made.error());
    auto temp = create_temp(unique_path(dir->path, kReceiptFileName));
    if (!temp) return fail(job, "could not create the receipt file: " + temp.error());
    temp->fd.reset();
    job->temp = temp->path;
    CharPtr uri(g_filename_to_uri(temp->path.c_str(), nullptr, nullptr));
    if (!uri) return fail(job, "could not build the receipt file's address");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  }
  GPtr<GtkPageSetup> setup = receipt_page_setup(job->height_mm);
  GPtr<WebKitPrintOperation> op(webkit_print_operation_new(job->view));
  webkit_print_operation_set_page_setup(op.get(), setup.get());
  webkit_print_operation_set_print_settings(op.get(), settings.get());
  job->failure.reset();
  job->printer_missing = false;
  connect_job(op.get(), "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                JobPtr job = job_of(data);
                job->failure = error && error->message ? error->message : "unknown error";
                job->printer_missing = g_error_matches(error, WEBKIT_PRINT_ERROR, WEBKIT_PRINT_ERROR_PRINTER_NOT_FOUND);
              }),
              job);
  connect_job(op.get(), "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
                JobPtr job = job_of(data);
                later([job] { job->owner->printed(job); });
              }),
              job);
  // WebKit holds the operation until it has ended.
  webkit_print_operation_print(op.get());
}

void ReceiptPrinter::printed(const JobPtr& job) {
  if (job->ended) return;
  if (job->failure) {
    if (job->printer_missing && !job->asked) {
      // The kept printer is gone: choose again, starting from its settings.
      if (job->temp) ::unlink(std::exchange(job->temp, std::nullopt)->c_str());
      GPtr<GtkPrintSettings> kept = load_receipt_settings(options_.settings_file);
      ask_for_printer(job, kept.get());
      return;
    }
    return fail(job, "print failed: " + *job->failure);
  }
  if (!job->temp) return finish(job, {ReceiptOutcome::Kind::Printed, job->printer});

  const std::string temp = *job->temp;
  if (!nonempty_regular_file(temp)) return fail(job, "the receipt PDF was not created");
  auto dir = destination_dir_in(options_.home);
  if (!dir) return fail(job, dir.error());
  auto moved = move_into_place(temp, dir->path, kReceiptFileName, unique_path(dir->path, kReceiptFileName));
  if (!moved) return fail(job, "could not finalize the receipt: " + moved.error());
  job->temp.reset();
  finish(job, {ReceiptOutcome::Kind::SavedToFile, *moved});
}

void ReceiptPrinter::report(const ReceiptOutcome& outcome) {
  if (outcome.kind == ReceiptOutcome::Kind::Failed)
    log::warn(kTarget, describe(outcome));
  else
    log::info(kTarget, describe(outcome));
  for (const auto& observer : observers_) observer(outcome);
}

void install_receipt_printing(App& app) {
  auto printer = app.state().try_get<ReceiptPrinter>();
  if (!printer) {
    printer = std::make_shared<ReceiptPrinter>(app, ReceiptPrinter::default_options(app));
    app.state().manage(printer);
  }
  app.on_web_view([weak = std::weak_ptr<ReceiptPrinter>(printer)](WebKitWebView* view) {
    if (auto p = weak.lock()) p->watch(view);
  });
}

}  // namespace tillro::documents
