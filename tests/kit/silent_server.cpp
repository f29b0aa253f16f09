#include "tests/kit/silent_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// A socket bound to the abstract name clients try first for display `number`; -1 when it is
// taken.
int claim_display(int number) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
  std::memcpy(address.sun_path + 1, name.data(), name.size());  // abstract: leading NUL
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
  close(fd);
  return -1;
}

// Where the searches start: each process has a stretch of eight numbers of its own (the first
// four for unclaimed_display, the others for silent servers), so parallel tests do not race.
int first_number() { return 30000 + int(getpid() % 500) * 8; }

}  // namespace

std::string unclaimed_display() {
  for (int number = first_number(); number < first_number() + 4; ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    int fd = access(lock.c_str(), F_OK) == 0 ? -1 : claim_display(number);
    if (fd < 0) continue;
    close(fd);
    return ":" + std::to_string(number);
  }
  return "";
}

SilentXServer::SilentXServer() {
  if (pipe(wake_) != 0) return;
  for (int number = first_number() + 4; number < first_number() + 8 && listener_ < 0; ++number) {
    int fd = claim_display(number);
    if (fd >= 0 && listen(fd, 8) == 0) {
      listener_ = fd;
      display_ = ":" + std::to_string(number);
    } else if (fd >= 0) {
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
  for (int client : clients_) close(client);
  for (int fd : {listener_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
}
