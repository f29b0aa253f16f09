// Frames: a window shows each of its pictures once, whole. Drawing goes into the pixel store call
// by call, and every widget ends its drawing with a flush; a frame holds those presentations back
// until the picture is complete, and holds the lock so that no other thread reads it half drawn.
#include <mutex>

#include "winx11/window_internal.h"

namespace winx11 {

void present_window(DrawableImpl& record, platform::WsPresentMode mode) {
  if (!record.is_window || !record.mapped || !record.hwnd || !record.bits) return;
  if (record.frame_depth > 0) {
    if (mode == platform::WsPresentMode::repaint) record.repaint_waiting = true;
    return;
  }
  platform::ws().present(static_cast<platform::WsWindow>(record.hwnd),
                         {record.bits, record.width, record.height},
                         {0, 0, record.width, record.height}, mode);
}

}  // namespace winx11

using namespace winx11;

void ov_win32_begin_frame(Display*, Window w) {
  g_mu.lock();
  DrawableImpl* record = find_drawable(w);
  if (record && record->is_window) ++record->frame_depth;
}

void ov_win32_end_frame(Display*, Window w) {
  DrawableImpl* record = find_drawable(w);
  if (record && record->is_window && record->frame_depth > 0 && --record->frame_depth == 0) {
    // A repaint sends the whole store; otherwise only what the frame changed goes out.
    const platform::WsPresentMode mode = record->repaint_waiting ? platform::WsPresentMode::repaint
                                                                 : platform::WsPresentMode::changed;
    record->repaint_waiting = false;
    present_window(*record, mode);
    platform::ws().flush();
  }
  g_mu.unlock();
}
