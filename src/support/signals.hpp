#pragma once

namespace quillmere::support {

// Runs the host's pending signal handlers; throws when one of them failed (a
// KeyboardInterrupt from Ctrl-C, say). Defined by the binding.
void check_signals();

// Lets Ctrl-C stop a loop whose length the caller controls: ticks cheaply and
// asks the host for pending signals once every `period` steps (a power of two;
// smaller for loops whose steps are themselves long).
class SignalCheck {
 public:
  explicit SignalCheck(unsigned period = 1u << 14) : mask_(period - 1) {}
  void tick() {
    if ((++steps_ & mask_) == 0) check_signals();
  }

 private:
  unsigned mask_;
  unsigned steps_ = 0;
};

}  // namespace quillmere::support
