// GtkLabel: static text in its rectangle, one line or several broken at blanks, placed by a
// horizontal and a vertical alignment factor, with ampersand mnemonics and a one-line selection
// highlight. It takes no input and never fills its background (the window clears it first).
// Text is handled byte by byte; a line wider than the label runs past the right edge unless the
// label ellipsizes.
#pragma once

#include <string>
#include <vector>

#include "themes/themes.h"
#include "toolkit/srgb.h"
#include "toolkit/style.h"
#include "toolkit/widgets/widget_core.h"
#include "toolkit/widgets/widget_draw.h"

struct GtkLabel : WidgetCore {
  GtkLabel() { type_name = "GtkLabel"; }

  double halign = 0.0;      // placement of each line in the free width: 0 left, 1 right
  double valign = 0.5;      // placement of the block of lines in the free height
  bool wrap = false;        // break at blanks into lines that fit the width
  bool selectable = false;  // draw the selection highlight
  bool mnemonic = true;     // drop single "&" markers; "&&" shows one "&"
  // Cut each line that would run past the right edge to end in "..." there (xf::fit_text); when
  // the lines do not all fit the height, the last one that fits carries the rest of the text, cut
  // the same way.
  bool ellipsize = false;
  // Byte offsets into text, end exclusive; no selection unless 0 <= sel_start < sel_end.
  int sel_start = -1;
  int sel_end = -1;
  Srgb disabled_text = theme_colour_or(&OvTheme::muted, Srgb{140, 140, 140});
  Srgb selection_color = theme_colour_or(&OvTheme::panel, Srgb{160, 190, 230});

  void draw();
  // The display lines in `style`'s font: the text without its mnemonic markers, broken greedily
  // at blanks when wrapping is on; a word wider than the label stays whole on its own line.
  std::vector<std::string> wrap_lines(const SStyle& style) const;
  // Replaces the text and drops the selection.
  void set_text(std::string s);
};
