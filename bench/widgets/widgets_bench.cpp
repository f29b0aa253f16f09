// Microseconds per draw of the button, the check button and the label, in the flat look and
// under a dark theme's rounded design, with warm caches and with cold ones (every cache off and
// the card cache emptied before each draw). Beside each warm figure: the same pixels drawn by
// the primitives alone (the body and the text), so the difference is the widget's own work.
// Each figure is the fastest of five batches. Headless, into a pixmap.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "themes/themes.h"
#include "toolkit/cache.h"
#include "toolkit/card_cache.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/check_button.h"
#include "toolkit/widgets/label.h"
#include "toolkit/window_look.h"

namespace {

// The fastest of five batches, since the machine is shared and slow batches are other work.
double us_per_call(int iterations, const std::function<void()>& call) {
  call();
  double best = 1e300;
  for (int batch = 0; batch < 5; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) call();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count() / iterations * 1e6);
  }
  return best;
}

struct Bench {
  Display* display;
  Pixmap pixmap;
  GC gc;
  SStyle_Manager* styles;

  void place(WidgetCore& w, int x0, int y0, int x1, int y1, const char* text) const {
    place_widget(w, {display, 0, pixmap, gc, styles}, x0, y0, x1, y1);
    w.text = text;
  }
};

// One widget: its draw warm and cold, and the primitives' share of the warm draw.
void report(const char* name, const std::function<void()>& draw,
            const std::function<void()>& primitives) {
  xf::no_cache() = 0;
  const double warm = us_per_call(4000, draw);
  const double bare = us_per_call(4000, primitives);
  xf::no_cache() = 1;
  const double cold = us_per_call(400, [&] {
    xf::card_cache() = xf::CardCache{};
    draw();
  });
  xf::no_cache() = 0;
  std::printf(
      "%-28s warm %8.2f us  primitives %8.2f us  own %6.2f us  cold %9.2f us  cold/warm %6.1f\n",
      name, warm, bare, warm - bare, cold, cold / warm);
}

void run_look(const Bench& b, const char* look) {
  const SStyle s = b.styles->resolve("");
  XFontStruct* font = s.font;
  const auto text = [&](int x, int y, const std::string& t) {
    XSetFont(b.display, b.gc, font->fid);
    XSetForeground(b.display, b.gc, s.text_pixel);
    XDrawString(b.display, b.pixmap, b.gc, x, y, t.c_str(), int(t.size()));
  };

  GtkButton button;
  b.place(button, 20, 20, 180, 54, "Delete copies");
  report((std::string(look) + " button 160x34").c_str(), [&] { button.draw(); },
         [&] {
           xf::draw_polished_control(b.display, b.pixmap, b.gc, s, 20, 20, 180, 54);
           text(61, 41, "Delete copies");
         });

  GtkCheckButton check;
  b.place(check, 20, 70, 150, 102, "JSON");
  report((std::string(look) + " check button 130x32").c_str(), [&] { check.draw(); },
         [&] {
           xf::draw_shell(b.display, b.pixmap, b.gc, s, check.box_color, true, 0.0, 22, 78, 37, 93,
                          true);
           XSetForeground(b.display, b.gc, s.border_pixel);
           if (!xf::shell_rounded_flag()) XDrawRectangle(b.display, b.pixmap, b.gc, 22, 78, 15, 15);
           XSetForeground(b.display, b.gc, s.text_pixel);
           XSetLineAttributes(b.display, b.gc, 2, LineSolid, CapButt, JoinMiter);
           XDrawLine(b.display, b.pixmap, b.gc, 24, 85, 28, 90);
           XDrawLine(b.display, b.pixmap, b.gc, 28, 90, 34, 80);
           XSetLineAttributes(b.display, b.gc, 1, LineSolid, CapButt, JoinMiter);
           text(43, 91, "JSON");
         });

  GtkLabel label;
  b.place(label, 20, 120, 740, 142, "Scanned 1234 files, 56 groups of duplicates, 7.8 MB wasted");
  report((std::string(look) + " label 720x22").c_str(), [&] { label.draw(); },
         [&] { text(22, 135, label.text); });
}

}  // namespace

int main() {
  setenv("ORVANE_WINDOW_SYSTEM", "headless", 0);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "error: cannot open the display\n");
    return 1;
  }
  Pixmap pixmap = XCreatePixmap(display, OVXRootWindow(display, 0), 760, 200, 24);
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  const OvTheme* themes[] = {nullptr, ov_theme_find("github-dark")};
  for (const OvTheme* theme : themes) {
    ov_theme_active_ref() = theme;
    xf::design_ref() = xf::Design{};
    ov_apply_design(theme);
    SStyle_Manager styles;
    styles.display = display;
    xf::add_window_styles(styles, theme);
    run_look(Bench{display, pixmap, gc, &styles}, theme ? "rounded" : "flat");
  }
  XCloseDisplay(display);
  return 0;
}
