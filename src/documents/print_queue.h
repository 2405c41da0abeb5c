#pragma once
// The one print of the web process at a time: every print of the shell,
// documents and receipts alike, takes its turn here. A print asked for while
// another runs starts when that one has ended. Main thread only.
#include <functional>
#include <memory>

namespace tillro::documents {

// A print's hold on the queue. The next print starts once the turn has been
// ended, explicitly or by the last holder letting go of it, so a print whose
// operation is destroyed without a word still hands the queue on.
class PrintTurn {
 public:
  PrintTurn() = default;
  ~PrintTurn() { end(); }
  PrintTurn(const PrintTurn&) = delete;
  PrintTurn& operator=(const PrintTurn&) = delete;

  void end();
  bool ended() const { return ended_; }

 private:
  bool ended_ = false;
};

// Runs `start` with its turn now, or once the prints before it have ended.
// A print that follows another starts from the main loop, outside the signal
// emission that ended the one before.
void queue_print(std::function<void(std::shared_ptr<PrintTurn>)> start);

}  // namespace tillro::documents
