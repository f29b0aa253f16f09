/*
 * Listens on an abstract Unix socket named as an X server's would be, accepts connections and
 * never answers, so a client connects and then waits for a reply. The constructor takes the first
 * number it can bind and starts the accepting thread; the destructor wakes that thread through a
 * pipe and joins it.
 */
#include "tests/winx11/silent_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

SilentXServer::SilentXServer() {
  if (pipe(wake_) != 0) return;
  for (int number = 30000; number < 30200 && display_.empty(); ++number) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(address.sun_path + 1, name.data(), name.size());  // abstract: leading NUL
    // The exact length matters: in an abstract name every counted byte is part of the name,
    // trailing zeros included.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 8) == 0) {
      listener_ = fd;
      display_ = ":" + std::to_string(number);
    } else {
      close(fd);
    }
  }
  if (listener_ < 0) return;
  thread_ = std::thread([this] {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (poll(waits, 2, -1) > 0 && !(waits[1].revents & POLLIN)) {
      int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      clients_.push_back(client);  // held open, never read, never answered
      ++accepted_;
    }
  });
}

SilentXServer::~SilentXServer() {
  if (thread_.joinable()) {
    const char end = 0;
    ssize_t woken = write(wake_[1], &end, 1);  // an empty pipe always takes one byte
    (void)woken;
    thread_.join();
  }
  // Comes after the join, because the thread appends to this list.
  for (int client : clients_) close(client);
  for (int fd : {listener_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
}
