// Another client's window over part of the screen, as when a window is moved over the
// application and away again: on the server, covering, once made; gone once destroyed, which
// exposes what it covered.
#pragma once

#include <xcb/xcb.h>

#include <string>

class CoverWindow {
 public:
  CoverWindow(const std::string& display, int x, int y, int width, int height);
  ~CoverWindow();
  CoverWindow(const CoverWindow&) = delete;
  CoverWindow& operator=(const CoverWindow&) = delete;

  bool ok() const { return conn_ != nullptr; }

 private:
  xcb_connection_t* conn_ = nullptr;
  xcb_window_t window_ = 0;
};
