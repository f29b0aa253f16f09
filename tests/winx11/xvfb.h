// A private X server for one end-to-end test: Xvfb on a free display number, stopped at the end.
#pragma once

#include <sys/types.h>

#include <string>

class Xvfb {
 public:
  Xvfb();   // starts the server and waits until it accepts clients; display() is empty on failure
  ~Xvfb();  // stops the server
  void stop();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }  // ":N"
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};
