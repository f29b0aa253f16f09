// The retained scene: a pixmap copy of the window taken after every full redraw, from which
// exposes are answered. Any doubt about the copy (no pixmap, a failed copy, another window or
// size) makes it invalid, so the window redraws rather than shows a stale or foreign picture.
#include <algorithm>

#include "toolkit/cache.h"

namespace xf {
namespace {

// The pixmap dies with the display, and the next display hands out its id again.
void forget_scene(Display*) { retained_scene() = RetainedScene{}; }

GC default_gc(Display* display) { return OVXDefaultGC(display, OVXDefaultScreen(display)); }

}  // namespace

RetainedScene& retained_scene() {
  static RetainedScene scene;
  static const bool watching = (ov_win32_on_close_display(forget_scene), true);
  (void)watching;
  return scene;
}

void retained_capture(Display* display, Window window) {
  RetainedScene& scene = retained_scene();
  if (render_mode_state() == RenderMode::immediate || !scene.armed) return;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return;
  if (window != scene.window) {
    scene.valid = false;
    scene.window = window;
  }
  if (scene.pixmap && (scene.width != attributes.width || scene.height != attributes.height)) {
    XFreePixmap(display, scene.pixmap);
    scene.pixmap = 0;
  }
  if (!scene.pixmap) {
    scene.width = attributes.width;
    scene.height = attributes.height;
    scene.valid = false;
    scene.pixmap = XCreatePixmap(display, window, unsigned(std::max(attributes.width, 0)),
                                 unsigned(std::max(attributes.height, 0)),
                                 unsigned(std::max(attributes.depth, 0)));
    if (!scene.pixmap) return;
  }
  scene.valid = XCopyArea(display, window, scene.pixmap, default_gc(display), 0, 0,
                          unsigned(scene.width), unsigned(scene.height), 0, 0) != 0;
}

bool retained_present(Display* display, Window window, int x, int y, int w, int h) {
  RetainedScene& scene = retained_scene();
  scene.armed = true;
  const RenderMode mode = render_mode_state();
  if (mode == RenderMode::immediate || !scene.valid || !scene.pixmap || window != scene.window)
    return false;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  if (attributes.width != scene.width || attributes.height != scene.height) {
    scene.valid = false;
    return false;
  }
  int copied = 1;
  if (mode == RenderMode::dirty && w > 0 && h > 0) {
    // In 64 bits: an expose rectangle near the int limits must not overflow on the way.
    const long long left = std::max<long long>(x, 0), top = std::max<long long>(y, 0);
    const long long right = std::min<long long>((long long)x + w, scene.width);
    const long long bottom = std::min<long long>((long long)y + h, scene.height);
    if (left < right && top < bottom)
      copied = XCopyArea(display, scene.pixmap, window, default_gc(display), int(left), int(top),
                         unsigned(right - left), unsigned(bottom - top), int(left), int(top));
  } else {
    copied = XCopyArea(display, scene.pixmap, window, default_gc(display), 0, 0,
                       unsigned(scene.width), unsigned(scene.height), 0, 0);
  }
  if (!copied) {
    scene.valid = false;
    return false;
  }
  XFlush(display);
  return true;
}

}  // namespace xf
