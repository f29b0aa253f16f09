// A private X server for one end-to-end test: Xvfb on a free display number, stopped at the end.
#pragma once

#include <sys/types.h>

#include <string>

class Xvfb {
 public:
  // Starts the server with one screen of that size and depth ("WxHxD") and waits until it accepts
  // clients; display() is empty on failure. It picks a free display number unless `display`
  // (":N") names one.
  explicit Xvfb(const std::string& screen = "800x600x24", const std::string& display = "");
  ~Xvfb();  // stops the server
  void stop();
  // Stops and resumes the server's process: a frozen server accepts connections (the system
  // queues them) and answers nothing.
  void freeze() const;
  void thaw() const;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }  // ":N"
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};
