// SIGTERM and SIGINT taken as close requests. Without SA_RESTART a signal cuts the loop's
// wait short, and the loop turns the flag into a close request.
#include <signal.h>

#include <csignal>

#include "platform/close_requests.h"

namespace v6 {
namespace {

volatile std::sig_atomic_t g_close_signal = 0;
bool g_installed = false;
struct sigaction g_old_term {};
struct sigaction g_old_int {};

extern "C" void OnCloseSignal(int) { g_close_signal = 1; }

}  // namespace

void BeginCloseRequests() {
  if (g_installed) return;
  struct sigaction sa {};
  sa.sa_handler = OnCloseSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a signal cuts the wait short
  sigaction(SIGTERM, &sa, &g_old_term);
  sigaction(SIGINT, &sa, &g_old_int);
  g_installed = true;
}

void EndCloseRequests() {
  if (!g_installed) return;
  sigaction(SIGTERM, &g_old_term, nullptr);
  sigaction(SIGINT, &g_old_int, nullptr);
  g_installed = false;
}

bool TakeCloseRequest() {
  if (!g_close_signal) return false;
  g_close_signal = 0;
  return true;
}

}  // namespace v6
