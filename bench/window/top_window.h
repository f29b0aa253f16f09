// A connection of its own to the X server that learns the top-level window a client makes: it
// watches the root's substructure events from before the window is created until it is mapped.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <string>

class TopWindowWatch {
 public:
  explicit TopWindowWatch(const std::string& display);  // error() is empty once it watches
  ~TopWindowWatch();
  TopWindowWatch(const TopWindowWatch&) = delete;
  TopWindowWatch& operator=(const TopWindowWatch&) = delete;

  const std::string& error() const { return error_; }
  xcb_connection_t* connection() const { return conn_; }
  // The first window created since the watch began, once it is mapped; 0 when none is by the
  // deadline. width and height are its size at creation.
  xcb_window_t mapped(std::chrono::steady_clock::time_point deadline, int& width, int& height);

 private:
  xcb_connection_t* conn_ = nullptr;
  std::string error_;
};
