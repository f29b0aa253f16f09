// Presentation on the X server. Each window keeps a copy of what the server last received (in
// a MIT-SHM segment when the server offers one). A "changed" presentation compares the pixel
// store with that copy row by row and sends only the bands that differ, so a flush after a small
// drawing costs little; a "repaint" sends the area unconditionally, for exposures. Plain
// PutImage requests are cut to stay below the server's maximum request length.
// ORVANE_X11_NO_SHM=1 turns shared memory off (for comparisons, and for servers where it fails).
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "winx11/platform/x11_backend.h"

namespace platform::x11 {
namespace {

size_t g_max_request_bytes = 0;
bool g_use_shm = false;
bool g_presented_since_flush = false;

void round_trip() {
  std::free(xcb_get_input_focus_reply(g_conn, xcb_get_input_focus(g_conn), nullptr));
}

bool shm_offered() {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(g_conn, &xcb_shm_id);
  if (!ext || !ext->present) return false;
  xcb_shm_query_version_reply_t* version =
      xcb_shm_query_version_reply(g_conn, xcb_shm_query_version(g_conn), nullptr);
  bool ok = version != nullptr;
  std::free(version);
  return ok;
}

bool attach_shm(Shadow& shadow, int width, int height) {
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  xcb_shm_seg_t segment = xcb_generate_id(g_conn);
  xcb_generic_error_t* failed =
      xcb_request_check(g_conn, xcb_shm_attach_checked(g_conn, segment, id, 0));
  // Marked for removal at once: the segment goes away when both sides have detached.
  shmctl(id, IPC_RMID, nullptr);
  if (failed) {
    std::free(failed);
    shmdt(memory);
    return false;
  }
  shadow.pixels = static_cast<uint32_t*>(memory);
  shadow.segment = segment;
  return true;
}

// A window resized back and forth keeps its largest storage: a new shared segment costs a round
// trip, and every page of it a fault when it is first written.
void size_shadow(Shadow& shadow, int width, int height) {
  if (shadow.pixels && shadow.width == width && shadow.height == height) return;
  const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (!shadow.pixels || words > shadow.capacity) {
    release_shadow(shadow);
    if (g_use_shm && !attach_shm(shadow, width, height)) g_use_shm = false;  // a remote server
    if (!shadow.pixels) {
      shadow.heap.assign(words, 0);
      shadow.pixels = shadow.heap.data();
    }
    shadow.capacity = words;
  }
  shadow.width = width;
  shadow.height = height;
  shadow.valid = false;
}

// Copies the band into the shadow and sends it from there.
void send(Window& w, const WsPixels& pixels, int x, int y, int width, int height) {
  Shadow& s = w.shadow;
  for (int row = y; row < y + height; ++row)
    std::memcpy(s.pixels + static_cast<size_t>(row) * s.width + x,
                pixels.bits + static_cast<size_t>(row) * pixels.width + x,
                static_cast<size_t>(width) * 4);
  g_presented_since_flush = true;
  if (s.segment) {
    xcb_shm_put_image(g_conn, w.xid, w.gc, static_cast<uint16_t>(s.width),
                      static_cast<uint16_t>(s.height), static_cast<uint16_t>(x),
                      static_cast<uint16_t>(y), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), static_cast<int16_t>(x),
                      static_cast<int16_t>(y), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, s.segment, 0);
    return;
  }
  constexpr size_t kHeader = 24;  // PutImage request without its data
  size_t row_bytes = static_cast<size_t>(width) * 4;
  int rows_per_request =
      static_cast<int>(std::max<size_t>(1, (g_max_request_bytes - kHeader) / row_bytes));
  std::vector<uint32_t> chunk;
  for (int top = y; top < y + height; top += rows_per_request) {
    int rows = std::min(rows_per_request, y + height - top);
    const uint32_t* data = s.pixels + static_cast<size_t>(top) * s.width + x;
    if (width != s.width) {  // rows of the band are not contiguous in the shadow
      chunk.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
      for (int r = 0; r < rows; ++r)
        std::memcpy(chunk.data() + static_cast<size_t>(r) * width,
                    data + static_cast<size_t>(r) * s.width, row_bytes);
      data = chunk.data();
    }
    xcb_put_image(g_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, w.xid, w.gc, static_cast<uint16_t>(width),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(x), static_cast<int16_t>(top),
                  0, 24, static_cast<uint32_t>(row_bytes * rows),
                  reinterpret_cast<const uint8_t*>(data));
  }
}

// The first and last differing column of one row within [left, right), or false when equal.
bool row_change(const uint32_t* now, const uint32_t* before, int left, int right, int& first,
                int& last) {
  if (std::memcmp(now + left, before + left, static_cast<size_t>(right - left) * 4) == 0)
    return false;
  first = left;
  while (now[first] == before[first]) ++first;
  last = right - 1;
  while (now[last] == before[last]) --last;
  return true;
}

void send_changes(Window& w, const WsPixels& pixels, int left, int top, int right, int bottom) {
  Shadow& s = w.shadow;
  int band_top = -1, band_left = 0, band_right = 0;
  for (int y = top; y <= bottom; ++y) {
    int first = 0, last = 0;
    bool changed = y < bottom && row_change(pixels.bits + static_cast<size_t>(y) * pixels.width,
                                            s.pixels + static_cast<size_t>(y) * s.width, left,
                                            right, first, last);
    if (changed && band_top < 0) {
      band_top = y;
      band_left = first;
      band_right = last + 1;
    } else if (changed) {
      band_left = std::min(band_left, first);
      band_right = std::max(band_right, last + 1);
    } else if (band_top >= 0) {
      send(w, pixels, band_left, band_top, band_right - band_left, y - band_top);
      band_top = -1;
    }
  }
}

}  // namespace

void present(WsWindow window, const WsPixels& pixels, const WsRect& area, WsPresentMode mode) {
  Window* w = find(window);
  if (!w || !pixels.bits || pixels.width <= 0 || pixels.height <= 0) return;
  size_shadow(w->shadow, pixels.width, pixels.height);
  int left = std::max(area.x, 0), top = std::max(area.y, 0);
  int right = std::min(area.x + area.width, pixels.width),
      bottom = std::min(area.y + area.height, pixels.height);
  if (!w->shadow.valid) {  // nothing known about the server's copy yet: send it all
    left = top = 0;
    right = pixels.width;
    bottom = pixels.height;
    mode = WsPresentMode::repaint;
    w->shadow.valid = true;
  }
  if (left >= right || top >= bottom) return;
  if (mode == WsPresentMode::repaint)
    send(*w, pixels, left, top, right - left, bottom - top);
  else
    send_changes(*w, pixels, left, top, right, bottom);
}

// Waits for the server to have read every image, so shared segments can be written again and
// the screen shows what was presented when flush returns.
void flush() {
  if (!g_conn) return;
  if (g_presented_since_flush)
    round_trip();
  else
    xcb_flush(g_conn);
  g_presented_since_flush = false;
}

void release_shadow(Shadow& shadow) {
  if (shadow.segment) {
    xcb_shm_detach(g_conn, shadow.segment);
    shmdt(shadow.pixels);
  }
  shadow = Shadow{};
}

void open_presentation() {
  g_max_request_bytes = static_cast<size_t>(xcb_get_maximum_request_length(g_conn)) * 4;
  g_use_shm = shm_offered() && !std::getenv("ORVANE_X11_NO_SHM");
}

void close_presentation() { g_presented_since_flush = false; }

}  // namespace platform::x11
