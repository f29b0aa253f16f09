// The clickable widgets' hit test: inclusive edges in the flat look, cut corners under the
// design, for the button and the check button alike.
#include "toolkit/widgets/widget_hit.h"

#include <gtest/gtest.h>

#include "tests/kit/widget_fixture.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/check_button.h"

namespace {

class WidgetHitTest : public WidgetTest {};

// A 130 x 32 control at (10, 10): under the design its corners have radius_for(130, 32, 0) = 8.
TEST_F(WidgetHitTest, EdgesAreInsideAndCornersAreCutOnlyUnderTheDesign) {
  struct Case {
    const char* name;
    int x, y;
    bool flat, rounded;
  } cases[] = {
      {"top left corner pixel", 10, 10, true, false},
      {"bottom right corner pixel", 140, 42, true, false},
      {"one in from the corner", 11, 11, true, false},
      {"inside the corner arc", 13, 13, true, true},
      {"middle of the top edge", 75, 10, true, true},
      {"middle of the right edge", 140, 26, true, true},
      {"middle of the bottom edge", 75, 42, true, true},
      {"middle of the left edge", 10, 26, true, true},
      {"left of the left edge", 9, 26, false, false},
      {"below the bottom edge", 75, 43, false, false},
  };
  for (bool rounded : {false, true}) {
    if (rounded) apply_design();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (rounded ? ", rounded" : ", flat"));
      const bool hit = rounded ? c.rounded : c.flat;
      GtkButton button;
      place(button, 10, 10, 140, 42);
      EXPECT_EQ(widget_contains(button, c.x, c.y), hit);
      EXPECT_EQ(button.on_button_press(c.x, c.y, 1), hit);
      GtkCheckButton check;
      place(check, 10, 10, 140, 42);
      EXPECT_EQ(check.on_button_press(c.x, c.y, 1), hit);
    }
  }
}

}  // namespace
