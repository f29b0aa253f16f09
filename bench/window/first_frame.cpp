/*
 * Measures how long a program takes from its start to the first sight of its finished window. It
 * polls the window's pixels over its own X connection, keeping a time and a hash for each read,
 * until the picture has stood still and the program has printed its closing text. Only then is the
 * final picture known, so the answer is looked up backwards in the recorded reads.
 */
#include "first_frame.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

#include "child_process.h"
#include "top_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSettledMs = 500;
constexpr double kTimeoutMs = 15000;
constexpr const char* kEchoEnd = "nothing deleted\n";

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct ReadBack {
  double at_ms;
  std::size_t digest;
};

}  // namespace

FirstFrame first_frame(const std::string& program, const std::vector<std::string>& args,
                       const std::string& display) {
  FirstFrame out;
  TopWindowWatch watch(display);
  if (!watch.error().empty()) {
    out.error = watch.error();
    return out;
  }
  xcb_connection_t* conn = watch.connection();
  int out_fd = -1;
  // The watch already exists here, so the child cannot map its window before anyone looks; the
  // clock starts before the spawn and so includes process launch.
  Clock::time_point start = Clock::now();
  pid_t pid = spawn_child(program, args, display, out_fd);
  if (pid < 0) {
    out.error = "cannot start " + program;
    return out;
  }
  xcb_window_t window = watch.mapped(
      start + std::chrono::milliseconds(static_cast<int>(kTimeoutMs)), out.width, out.height);
  std::vector<ReadBack> reads;
  std::vector<double> poll_times;
  std::string echo;
  double changed_ms = 0;
  bool settled = false;
  while (window != 0 && ms_since(start) < kTimeoutMs) {
    char buffer[4096];
    // The pipe is non-blocking, so this stops once it is empty; draining it on each poll also
    // keeps the child from stalling on a full pipe.
    ssize_t got;
    while ((got = read(out_fd, buffer, sizeof buffer)) > 0)
      echo.append(buffer, static_cast<std::size_t>(got));
    double sent_ms = ms_since(start);
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(conn,
                            xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          static_cast<std::uint16_t>(out.width),
                                          static_cast<std::uint16_t>(out.height), ~0u),
                            nullptr);
    double done_ms = ms_since(start);
    if (!image) continue;  // not viewable yet
    std::string_view pixels(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                            static_cast<std::size_t>(xcb_get_image_data_length(image)));
    // The view points into the reply, so it has to be hashed before the free.
    std::size_t digest = std::hash<std::string_view>{}(pixels);
    std::free(image);
    poll_times.push_back(done_ms - sent_ms);
    // With hash A read at 40 ms and B from 55 ms on, this stays 55, and the window can settle from
    // 555 ms.
    if (reads.empty() || reads.back().digest != digest) changed_ms = done_ms;
    reads.push_back({done_ms, digest});
    bool echoed =
        echo.size() >= std::strlen(kEchoEnd) &&
        echo.compare(echo.size() - std::strlen(kEchoEnd), std::string::npos, kEchoEnd) == 0;
    if (echoed && done_ms - changed_ms >= kSettledMs) {
      settled = true;
      break;
    }
  }
  end_child(pid);
  close(out_fd);
  if (window == 0) {
    out.error = "the window was never mapped";
    return out;
  }
  if (!settled) {
    out.error = "the window did not settle";
    return out;
  }
  // Settling implies at least one read, so back() and the median below are valid. In the example
  // above the result is 55: the quiet period is not counted.
  std::size_t finished = reads.back().digest;
  out.ms = std::find_if(reads.begin(), reads.end(), [&](const ReadBack& r) {
             return r.digest == finished;
           })->at_ms;
  std::sort(poll_times.begin(), poll_times.end());
  out.poll_ms = poll_times[poll_times.size() / 2];
  return out;
}
