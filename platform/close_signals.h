// The system's requests that the game close (on POSIX systems SIGTERM and SIGINT; on Windows
// Ctrl+C, Ctrl+Break and the console window's close), taken as the close box is: the window's
// loop asks for them between events and then closes in order, records written. Each system has
// its own file (close_signals_posix.cpp, close_signals_windows.cpp).
#pragma once

namespace v6 {

// Starts taking the close requests instead of letting them end the program at once.
void InstallCloseSignals();
// Gives them back to whatever took them before.
void RestoreCloseSignals();
// Whether a close request came since the last call.
bool TakeCloseSignal();

}  // namespace v6
