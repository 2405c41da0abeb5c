#pragma once
// Restarting: the app restarts by executing the AppImage file again from its
// own process, so the new runtime is the old runtime's child, and the old
// app's mount or extracted copy is no longer used by anyone. The new runtime
// tells the old one so through a socket the old one handed down, the old one
// releases its folder at once (instead of keeping one more copy per restart
// until the app ends) and answers, and only then does the new one go on.
// The old runtime still waits for its child to pass on signals and the exit
// status.
#include <sys/types.h>

#include "appimage_runtime/fd.h"
#include "framework/result.h"

namespace tillro::appimage {

// The old runtime's end; the other end is named in the environment for the
// app (inherited across its execs) and is `child_end`. `workspace_lock`, the
// lock of the old runtime's extracted copy that the app inherits (-1 for
// none), is named with it.
struct Handoff {
  Fd ours;
  int child_end = -1;
};
Result<Handoff> offer_handoff(int workspace_lock);

// In the forked child before exec: keeps `fd` open across exec.
// Async-signal-safe.
void keep_for_child(int fd);

// In a new runtime: when the environment names a handoff of this process's
// parent, tells it this process has replaced its app and waits for its
// answer, then lets go of the old copy's lock, which it inherited from the
// app and which no longer marks anything in use. Clears the environment
// entry either way.
void claim_handoff();

// In the old runtime, when `ours` is readable: true when the claim came from
// `child` (the process it started, now a new runtime). false on anything else
// or on end of file; `closed` tells the latter.
bool read_claim(int ours, pid_t child, bool& closed);
void answer_claim(int ours);

}  // namespace tillro::appimage
