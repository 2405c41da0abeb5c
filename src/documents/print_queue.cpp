/*
 * Keeps prints in line with a busy flag and a first-in, first-out list. A print starts at once
 * when the queue is idle and otherwise waits. Ending a turn schedules the next start on the main
 * loop, with the flag kept set meanwhile. There is no lock, so all calls must come from one
 * thread.
 */
#include "documents/print_queue.h"

#include <glib.h>

#include <deque>
#include <utility>

namespace tillro::documents {
namespace {

using Start = std::function<void(std::shared_ptr<PrintTurn>)>;

struct PrintQueue {
  bool busy = false;
  std::deque<Start> waiting;
};

PrintQueue& print_queue() {
  static PrintQueue q;
  return q;
}

void start_now(Start start) {
  print_queue().busy = true;
  start(std::make_shared<PrintTurn>());
}

void start_next() {
  auto& q = print_queue();
  q.busy = false;
  if (q.waiting.empty()) return;
  // Taken now, so that nothing queued in between overtakes it.
  auto* next = new Start(std::move(q.waiting.front()));
  q.waiting.pop_front();
  q.busy = true;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        Start start = std::move(*static_cast<Start*>(data));
        start(std::make_shared<PrintTurn>());
        return G_SOURCE_REMOVE;
      },
      next, [](gpointer data) { delete static_cast<Start*>(data); });
}

}  // namespace

// Explicit end and destructor both arrive here; the flag lets only the first advance the queue.
void PrintTurn::end() {
  if (ended_) return;
  ended_ = true;
  start_next();
}

void queue_print(std::function<void(std::shared_ptr<PrintTurn>)> start) {
  auto& q = print_queue();
  if (q.busy) {
    q.waiting.push_back(std::move(start));
    return;
  }
  start_now(std::move(start));
}

}  // namespace tillro::documents
