// A fake X server for tests of the display deadline: it accepts connections on a display of
// its own and never answers them. It listens on an abstract socket (no file, nothing to clean
// up), at a display number far above what Xvfb picks.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// A display number far above those Xvfb picks for itself, whose socket name nobody holds now:
// ":N". For a server that must be the one a client reaches (a frozen Xvfb, say), since servers
// in other mount namespaces on the machine can hold the socket names of low numbers.
std::string unclaimed_display();

class SilentXServer {
 public:
  SilentXServer();
  ~SilentXServer();
  SilentXServer(const SilentXServer&) = delete;
  SilentXServer& operator=(const SilentXServer&) = delete;

  const std::string& display() const { return display_; }  // ":N"; empty on failure
  int accepted() const { return accepted_.load(); }        // connections taken so far

 private:
  int listener_ = -1;
  int wake_[2] = {-1, -1};  // written to end the accepting thread
  std::string display_;
  std::atomic<int> accepted_{0};
  std::vector<int> clients_;
  std::thread thread_;
};
