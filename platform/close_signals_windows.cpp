// Ctrl+C, Ctrl+Break and the console window's close taken as close requests. Windows runs
// the handler on a thread of its own; for a console being closed (or the session ending)
// it ends the program as soon as the handler returns, so the handler waits until the game
// has closed in order, within the few seconds Windows allows.
#include <windows.h>

#include <atomic>

#include "platform/close_signals.h"

namespace v6 {
namespace {

std::atomic<bool> g_request{false};
std::atomic<bool> g_installed{false};
HANDLE g_closed = nullptr;  // set once the game has closed

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_request = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_request = true;
      if (g_closed) WaitForSingleObject(g_closed, 4500);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallCloseSignals() {
  if (g_installed.exchange(true)) return;
  if (!g_closed) g_closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(g_closed);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void RestoreCloseSignals() {
  if (!g_installed.exchange(false)) return;
  if (g_closed) SetEvent(g_closed);
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

bool TakeCloseSignal() { return g_request.exchange(false); }

}  // namespace v6
