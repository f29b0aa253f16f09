// The entry's and the text view's measuring, row building and drawing done the plain way: every
// prefix measured through text_width_cached, every row rebuilt for every use. The tests compare
// the widgets with these on random texts and the benchmark times them beside the widgets.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/widgets/entry.h"
#include "toolkit/widgets/text_rows.h"
#include "toolkit/widgets/text_view.h"

namespace reference {

using Rows = std::vector<xf::TextRow>;

// 0, the end of every character of text (text_chars.h), in order.
std::vector<int> char_boundaries(const std::string& text);

// text_width_cached of the first n bytes (0 for n <= 0).
int prefix_width(XFontStruct* font, const std::string& text, int n);

// Rows grown one character at a time from the start of each row, the whole rest measured first.
Rows build_rows(XFontStruct* font, const std::string& text, const xf::RowRules& rules);

// The first row holding offset at its start, inside or at its end; else the last row.
int cursor_row(const Rows& rows, int offset);

// The character boundary i of text minimising |prefix_width(i) - r|, the first on ties.
int nearest_boundary(XFontStruct* font, const std::string& text, long long r);

// The view's rows as its fields give them (style font, width, padding, wrap).
Rows view_rows(GtkTextView& view);

// The byte a click at (x, y) puts the cursor on, the view as it is.
int view_click(GtkTextView& view, int x, int y);

// The view and the entry drawn as their fields say, every row and prefix measured afresh.
void draw_view(GtkTextView& view);
void draw_entry(GtkEntry& entry);

}  // namespace reference

namespace xf {
void PrintTo(const TextRow& row, std::ostream* os);
}  // namespace xf
