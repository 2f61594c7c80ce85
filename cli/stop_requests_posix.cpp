#include <signal.h>
#include <unistd.h>

#include "cli/stop_requests.h"

namespace cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler, so changed only while the stop signals are blocked.
std::string fileToRemove;
volatile sig_atomic_t hasFileToRemove = 0;

// Touched only by the program's one thread.
int heldDepth = 0;
sigset_t maskBeforeHold;

sigset_t StopSignalSet() {
  sigset_t set;
  ::sigemptyset(&set);
  for (const int signal : kStopSignals) ::sigaddset(&set, signal);
  return set;
}

// Only async-signal-safe calls here: the program may be anywhere.
extern "C" void EndOnStopSignal(int signal) {
  if (hasFileToRemove) ::unlink(fileToRemove.c_str());
  // Ended by the signal itself rather than by an exit code of the same value:
  // a shell then also knows that the program was stopped, and a script
  // interrupted with Ctrl+C stops too.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t self;
  ::sigemptyset(&self);
  ::sigaddset(&self, signal);
  ::sigprocmask(SIG_UNBLOCK, &self, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace

void EndOnStopRequests() {
  struct sigaction action {};
  action.sa_handler = EndOnStopSignal;
  // A second stop signal waits for the first one's clean-up, which ends the program.
  action.sa_mask = StopSignalSet();
  for (const int signal : kStopSignals) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

StopRequestsHeld::StopRequestsHeld() {
  if (heldDepth++ > 0) return;
  const sigset_t stop = StopSignalSet();
  ::sigprocmask(SIG_BLOCK, &stop, &maskBeforeHold);
}

StopRequestsHeld::~StopRequestsHeld() {
  if (--heldDepth > 0) return;
  ::sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

void SetFileToRemoveOnStop(const std::string& path) {
  hasFileToRemove = 0;
  fileToRemove = path;
  hasFileToRemove = path.empty() ? 0 : 1;
}

}  // namespace cli
