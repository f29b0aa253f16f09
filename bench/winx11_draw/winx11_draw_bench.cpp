// Time per call of the drawing paths a GUI frame leans on: filling and copying a window-sized
// drawable, a card-sized XPutImage, and one line of text: ASCII, and Chinese, whose glyphs come
// from a fallback face, warm and in a font just loaded. Prints one line per case.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "winx11/x11_win32.h"

namespace {

constexpr int kWidth = 760, kHeight = 560;

// Runs the call once untimed, then times the whole loop and divides by iterations, which must be
// above zero. Passing 0 for bytes_per_call leaves out the GB/s column, as the text case does.
void report(const char* name, int iterations, double bytes_per_call,
            const std::function<void(int)>& call) {
  call(0);  // warm caches and glyphs
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iterations; ++i) call(i);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  double per_call_us = elapsed.count() / iterations * 1e6;
  if (bytes_per_call > 0) {
    // For a frame of 1,702,400 bytes at 100 us per call this gives 17.02 GB/s.
    std::printf("%-36s %10.2f us/call  %7.2f GB/s\n", name, per_call_us,
                bytes_per_call / (per_call_us * 1e-6) / 1e9);
  } else {
    std::printf("%-36s %10.2f us/call\n", name, per_call_us);
  }
}

}  // namespace

int main() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "error: cannot open the display\n");
    return 1;
  }
  Pixmap window_sized = XCreatePixmap(dpy, 1, kWidth, kHeight, 32);
  Pixmap back = XCreatePixmap(dpy, 1, kWidth, kHeight, 32);
  GC gc = XCreateGC(dpy, window_sized, 0, nullptr);
  const double frame_bytes = double(kWidth) * kHeight * 4;

  report("XFillRectangle 760x560", 2000, frame_bytes, [&](int i) {
    XSetForeground(dpy, gc, std::uint32_t(i) * 0x010101);
    XFillRectangle(dpy, window_sized, gc, 0, 0, kWidth, kHeight);
  });
  report("XCopyArea 760x560", 2000, frame_bytes,
         [&](int) { XCopyArea(dpy, back, window_sized, gc, 0, 0, kWidth, kHeight, 0, 0); });
  report("XCopyArea 760x560 onto itself (+1,+1)", 1000, frame_bytes, [&](int) {
    XCopyArea(dpy, window_sized, window_sized, gc, 0, 0, kWidth - 1, kHeight - 1, 1, 1);
  });
  XRectangle clip{10, 10, kWidth - 20, kHeight - 20};
  GC clipped = XCreateGC(dpy, window_sized, 0, nullptr);
  XSetClipRectangles(dpy, clipped, 0, 0, &clip, 1, Unsorted);
  report("XFillRectangle 760x560 clipped", 2000, frame_bytes,
         [&](int) { XFillRectangle(dpy, window_sized, clipped, 0, 0, kWidth, kHeight); });

  XImage* card = XGetImage(dpy, back, 0, 0, 200, 40, AllPlanes, ZPixmap);
  report("XPutImage 200x40", 20000, 200.0 * 40 * 4,
         [&](int i) { XPutImage(dpy, window_sized, gc, card, 0, 0, i % 500, 100, 200, 40); });
  XDestroyImage(card);

  XFontStruct* font = XLoadQueryFont(dpy, "-adobe-helvetica-medium-r-normal--13-*-*-*-*-*-*-*");
  if (!font) {
    std::fprintf(stderr, "error: no font\n");
    return 1;
  }
  XSetFont(dpy, gc, font->fid);
  static constexpr char kLine[] =
      "The quick brown fox jumps over the lazy dog; 0123456789 duplicates found: 42 ...";
  static_assert(sizeof kLine == 81);
  report("XDrawString 80 characters", 20000, 0,
         [&](int i) { XDrawString(dpy, window_sized, gc, 5, 20 + i % 500, kLine, 80); });
  // 40 characters of about the same width as the line above.
  static constexpr char kChinese[] =
      "找到四十二组重复文件，共八十四个副本，可以释放约三百兆字节的空间，删除前请确认。";
  report("XDrawString 40 Chinese characters", 20000, 0, [&](int i) {
    XDrawString(dpy, window_sized, gc, 5, 20 + i % 500, kChinese, int(sizeof kChinese - 1));
  });
  // What a font pays for its first glyph, with and without looking for a fallback face.
  for (auto [name, text] : {std::pair{"load, first ASCII glyph, free", "M"},
                            {"load, first Chinese glyph, free", "文"}}) {
    report(name, 200, 0, [&](int) {
      XFontStruct* fresh = XLoadQueryFont(dpy, "-adobe-helvetica-medium-r-normal--13-*");
      XSetFont(dpy, gc, fresh->fid);
      XDrawString(dpy, window_sized, gc, 5, 20, text, int(std::strlen(text)));
      XFreeFont(dpy, fresh);
    });
  }
  XCloseDisplay(dpy);
  return 0;
}
