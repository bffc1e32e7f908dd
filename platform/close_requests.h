// Close requests from outside the window: on Linux SIGTERM and SIGINT (Ctrl+C), on Windows
// Ctrl+C, Ctrl+Break and the console window's close. The window's loop asks for them at
// least every 100 ms and closes in order, records written, as for its own close box.
#pragma once

namespace v6 {

// Takes those requests for this process from now on, until EndCloseRequests.
void BeginCloseRequests();
// Gives them back as they were before; on Windows a console being closed, which ends the
// program as soon as it is let go, is let go only now, once the game has closed in order.
void EndCloseRequests();
// True once for each request that came since the last call.
bool TakeCloseRequest();

}  // namespace v6
