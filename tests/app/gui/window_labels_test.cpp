// The window's status and summary lines show paths and error lines as they are: an "&" in them is
// text, not a mnemonic marker. Drawn in this process on the headless window system.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/front/window_runs.h"
#include "app/gui/gui_actions.h"
#include "app/gui/gui_state.h"
#include "app/gui/gui_window.h"
#include "tests/app/gui/window_session.h"

namespace {

// The pixels of the label's box as the window last drew it.
std::vector<uint32_t> label_pixels(const GtkLabel& label) {
  const int width = label.x1 - label.x0, height = label.y1 - label.y0;
  XImage* image =
      XGetImage(g_display, g_window, label.x0, label.y0, width, height, AllPlanes, ZPixmap);
  std::vector<uint32_t> pixels;
  if (!image) return pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)));
  XDestroyImage(image);
  return pixels;
}

struct Shown {
  std::vector<uint32_t> status, summary;
};

Shown show_error(const std::string& line) {
  WindowResult result;
  result.console.errors.push_back(line);
  result.console.rc = 2;
  show_result(result, line);
  draw_all();
  return {label_pixels(*g_status_label), label_pixels(*g_summary_label)};
}

using WindowLabels = WindowSession;

TEST_F(WindowLabels, AmpersandsInStatusAndSummaryAreShown) {
  // As mnemonic text "a&b" would show as "ab", and "a&&b" as "a&b".
  const Shown with = show_error("twinsift: cannot read /tmp/a&b");
  const Shown without = show_error("twinsift: cannot read /tmp/ab");
  const Shown doubled = show_error("twinsift: cannot read /tmp/a&&b");
  ASSERT_FALSE(with.status.empty());
  EXPECT_NE(with.status, without.status);
  EXPECT_NE(with.summary, without.summary);
  EXPECT_NE(with.summary, doubled.summary);
}

}  // namespace
