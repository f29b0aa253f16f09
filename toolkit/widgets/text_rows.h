// The display rows of a text view: logical lines split at newline bytes and, with wrapping,
// broken into rows that fit a width, preferably after a blank. Built in one pass over the text
// (see text_measure.h) with the rows that measuring every candidate prefix would give.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "toolkit/widgets/text_measure.h"

namespace xf {

// (start byte, length in bytes); a row never holds a newline byte.
using TextRow = std::pair<int, int>;

// Fills rows (cleared first) for text measured with advances in avail pixels. Without wrap, or
// when avail is 10 or less, every logical line is one row. A row that has to break ends after
// its last blank that fits, else at the last byte that fits, and holds at least one byte; no
// empty row follows a break. There is always at least one row.
void build_text_rows(FontAdvances& advances, const std::string& text, int avail, bool wrap,
                     std::vector<TextRow>& rows);

// Turns rows, built for old_text with the same advances, width and wrap flag, into the rows of
// new_text, building again only the logical lines between the first and the last byte that
// differ; the rows after them keep their shape and move by the change in length.
void update_text_rows(FontAdvances& advances, const std::string& old_text,
                      const std::string& new_text, int avail, bool wrap,
                      std::vector<TextRow>& rows);

// The first row with start <= offset <= start + length (at a break, the end of the earlier row);
// the last row when none holds it. Rows as build_text_rows makes them, never empty.
int row_of_offset(const std::vector<TextRow>& rows, int offset);

}  // namespace xf
