/*
 * Finds a call's command by exact name and runs it, either before returning or as a spawned task.
 * The return value says only whether a command was found; its outcome goes through the responder.
 */
#include "lib/dispatcher.h"

namespace tillro {

bool dispatch_in(std::span<const Command> table, App& app, Invocation& inv) {
  const Command* found = nullptr;
  for (const auto& c : table) {
    if (c.name.size() == inv.cmd.size() && c.name == inv.cmd) {
      found = &c;
      break;
    }
  }
  if (!found) return false;
  if (found->runs == Runs::MainThread) {
    auto result = found->run(app, inv);
    // A command marked as not answering still reports its failure.
    if (found->answers || !result.ok()) inv.responder.respond(result);
    return true;
  }
  // Tasks run side by side; the dispatcher keeps no handle and never waits.
  app.spawn([found, &app, inv = std::move(inv)]() {
    // `found` points into the table, so the table must outlive the task.
    auto result = found->run(app, inv);
    if (found->answers || !result.ok()) inv.responder.respond(result);
  });
  return true;
}

bool dispatch(App& app, Invocation& inv) { return dispatch_in(command_table(), app, inv); }

}  // namespace tillro
