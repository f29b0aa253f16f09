// Waiting on the X server within a deadline, so that a server that never answers (or stops
// answering) ends the wait with an error instead of hanging the program. Private to the X11
// backend.
#pragma once

#include <xcb/xcb.h>

#include <string>

namespace platform::x11 {

// The deadline in seconds: ORVANE_X11_TIMEOUT when it is a positive number, otherwise 5.
double server_deadline_seconds();
// The deadline for messages: "5 s", "0.5 s".
std::string server_deadline_text();

// Connects to the server DISPLAY names and reads its setup within the deadline. Null with
// `error` set when it cannot connect or the server does not answer in time (the attempt is
// then left to finish on its own and is discarded).
xcb_connection_t* connect_within_deadline(int& screen_number, std::string& error);

// While connected: a ServerWait that lasts longer than the deadline shuts the connection's
// reading side, which ends that wait and every later one with a connection error.
void start_watching(xcb_connection_t* connection);
void stop_watching();
// True once the watch had to end a wait since start_watching.
bool server_stopped_answering();

// Marks a stretch in which the calling thread may wait on the server; nests.
class ServerWait {
 public:
  ServerWait();
  ~ServerWait();
  ServerWait(const ServerWait&) = delete;
  ServerWait& operator=(const ServerWait&) = delete;
};

}  // namespace platform::x11
