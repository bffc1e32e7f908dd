// SIGTERM and SIGINT as close requests: the handler only sets a flag, which the window's
// loop reads between events. The loop never waits long (kMaxWaitMs), so a signal taken by
// another thread is still seen promptly.
#include <csignal>

#include "platform/close_signals.h"

namespace v6 {
namespace {

volatile std::sig_atomic_t g_close_signal = 0;
struct sigaction g_old_term {};
struct sigaction g_old_int {};

extern "C" void OnCloseSignal(int) { g_close_signal = 1; }

}  // namespace

void InstallCloseSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnCloseSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a signal cuts the wait short
  sigaction(SIGTERM, &sa, &g_old_term);
  sigaction(SIGINT, &sa, &g_old_int);
}

void RestoreCloseSignals() {
  sigaction(SIGTERM, &g_old_term, nullptr);
  sigaction(SIGINT, &g_old_int, nullptr);
}

bool TakeCloseSignal() {
  if (!g_close_signal) return false;
  g_close_signal = 0;
  return true;
}

}  // namespace v6
