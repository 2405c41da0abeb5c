/*
 * Starts a program without a shell, waits for it while collecting both outputs, and folds a failed
 * start and a bad exit into one result.
 */
#include "support/process.h"

#include <glib.h>

namespace tillro::testing {

ProgramResult run_program_in(const std::string& cwd, const std::vector<std::string>& argv) {
  std::vector<gchar*> args;
  // GLib wants mutable pointers; they borrow from `argv`, which outlives the call.
  for (const auto& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
  args.push_back(nullptr);
  gchar* out = nullptr;
  gchar* errs = nullptr;
  gint status = 0;
  GError* error = nullptr;
  ProgramResult r;
  if (!g_spawn_sync(cwd.empty() ? nullptr : cwd.c_str(), args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                    &out, &errs, &status, &error)) {
    r.err = "cannot run " + argv[0] + ": " + (error ? error->message : "unknown error");
    if (error) g_error_free(error);
    return r;
  }
  // False for a non-zero exit and for death by signal; the outputs are kept either way.
  r.ok = g_spawn_check_wait_status(status, nullptr);
  r.out = out ? out : "";
  r.err = errs ? errs : "";
  g_free(out);
  g_free(errs);
  return r;
}

}  // namespace tillro::testing
