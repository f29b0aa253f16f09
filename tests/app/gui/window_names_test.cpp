// Names as the window draws them, end to end: the real binary on a private Xvfb plans a tree of
// names that look alike, break lines or hold characters beyond ASCII. Its echo stays the
// console's bytes, and the server shows the report exactly as this process's own window draws
// the expected text, each name in its visible form.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/gui/gui_state.h"
#include "app/gui/gui_window.h"
#include "tests/app/gui/window_driver.h"
#include "tests/app/gui/window_session.h"
#include "tests/kit/tricky_names.h"

namespace {

using Clock = std::chrono::steady_clock;

// The report's box at the default size, its outline included.
constexpr int kViewX = 20, kViewY = 196, kViewWidth = 721, kViewHeight = 317;

// The view of this process's window showing `text`, as the server's image holds it.
RgbImage drawn_here(const std::string& text) {
  start_window_here();
  g_view->set_text(text);
  draw_all();
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = window_pixels(width, height);
  RgbImage image;
  image.width = kViewWidth;
  image.height = kViewHeight;
  for (int y = kViewY; y < kViewY + kViewHeight; ++y)
    for (int x = kViewX; x < kViewX + kViewWidth; ++x) {
      const std::uint32_t pixel = pixels[std::size_t(y) * width + x];
      image.rgb.insert(image.rgb.end(),
                       {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)});
    }
  return image;
}

int differing_pixels(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) differing += a.at(x, y) != b.at(x, y);
  return differing;
}

using WindowNames = WindowTest;

TEST_F(WindowNames, EchoedAsTheirBytesAndDrawnInTheirVisibleForm) {
  for (const TrickyName& name : kTrickyNames) dir.write("t/" + std::string(name.bytes), "alike");
  const std::string tree = dir / "t";
  const std::string plan =
      run_twinsift({tree, "--min-size", "1", "--keep", "newest", "--plan"}).out;
  std::string expected = plan;
  for (const TrickyName& name : kTrickyNames)
    expected = with_root(expected, tree + "/" + name.bytes, tree + "/" + name.shown);
  const RgbImage reference = drawn_here(expected);

  open();
  click(300, 28);
  type(tree);
  click(210, 141);  // Plan
  ASSERT_TRUE(app->wait_for_output(mock_echo() + plan, kActionMs)) << app->out();
  // The echo comes before the frame that shows it.
  int differing = -1;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  do {
    differing =
        differing_pixels(server_image(xid, kViewX, kViewY, kViewWidth, kViewHeight), reference);
    if (differing == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < deadline);
  EXPECT_EQ(differing, 0) << "pixels of the report that differ from the expected text's";
  ProgramRun run = close();
  EXPECT_EQ(run.out, mock_echo() + plan);
}

}  // namespace
