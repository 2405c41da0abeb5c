/*
 * Assembles the application and runs it. The builder is made first, then the context is built on a
 * separate thread and joined, and both meet in the builder's run call. The setup hook prepares the
 * asset store and document features before it creates the window. Failures in starting that
 * thread, building the context or running end in status 101.
 */
#include "lib/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "documents/documents_dir.h"
#include "documents/page_downloads.h"
#include "documents/receipt_print.h"
#include "lib/dispatcher.h"
#include "lib/scheme_glue.h"
#include "native_update/download_file.h"

namespace tillro {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// Lives on the stack of run() and is filled by the context thread; it is read only after the join,
// so it needs no lock.
struct ContextJob {
  Context context;
  bool failed = false;
};

// Exceptions are caught here because one leaving a thread's entry function would terminate the
// process. The caller learns of them through `failed`.
void* build_context(void* p) {
  auto* job = static_cast<ContextJob*>(p);
  try {
    job->context = Context{default_config(), &baseline_files()};
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the generated context panicked during creation: %s\n", e.what());
    job->failed = true;
  } catch (...) {
    std::fprintf(stderr, "the generated context panicked during creation\n");
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

Builder make_builder() {
  Builder b;
  b.plugin({"native-installer",
            [](App& app) {
              app.state().manage(std::make_shared<NativeInstaller>());
              return ok_status();
            }})
      .plugin({"docshare",
               [](App& app) {
                 app.state().manage(std::make_shared<DocShare>());
                 return ok_status();
               }})
      .register_uri_scheme("tillro", serve_scheme)
      .setup(setup_app)
      .invoke_handler(dispatch);
  return b;
}

Status setup_app(App& app) {
  // What an update ended part way left beside the AppImage.
  if (const char* appimage = std::getenv("APPIMAGE"); appimage && *appimage)
    native_update::remove_abandoned_downloads(appimage);
  // This must come before the window: the asset commands dereference the managed store without a
  // null check.
  if (auto st = setup_asset_store(app); !st) return st;
  documents::ensure_documents_dir(app);
  documents::install_receipt_printing(app);
  documents::install_page_downloads(app);
  const auto& windows = app.config().windows;
  if (windows.empty()) return err("missing main window configuration");
  return app.create_window(windows.front());
}

int run(std::vector<std::string> argv) {
  Builder builder = make_builder();

  ContextJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, build_context, &job);
  pthread_attr_destroy(&attr);
  // pthread_create returns its error code instead of setting errno, so `rc` is what strerror gets.
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    return 101;
  }
  pthread_setname_np(thread, "tillro-gen-ctx");
  // The thread holds a pointer to `job`, so it must have ended before the job is read or moved
  // from.
  pthread_join(thread, nullptr);
  if (job.failed) return 101;

  auto result = builder.run(std::move(job.context), std::move(argv));
  if (!result) {
    std::fprintf(stderr, "error while running Tillro: %s\n", result.error().c_str());
    return 101;
  }
  return result.value();
}

}  // namespace tillro
