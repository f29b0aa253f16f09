// The display rows of a text view: logical lines split at newline bytes and, with wrapping,
// broken into rows that fit a width, preferably after a blank, never inside a character
// (text_chars.h). A wrapped line that starts with one of the view's heads (after its leading
// blanks, such as a report's "DROP ") continues under the end of the head, so that what follows
// the head reads as one column; the head itself is never left alone on its row. Built in one pass
// over the text (see text_measure.h) with the rows that measuring every candidate prefix would
// give.
#pragma once

#include <string>
#include <vector>

#include "toolkit/widgets/text_measure.h"

namespace xf {

struct TextRow {
  int start = 0;   // byte offset; a row never holds a newline byte
  int length = 0;  // bytes
  int indent = 0;  // pixels: where a wrapped line's later rows start, right of its first row
  bool operator==(const TextRow&) const = default;
};

// How rows are cut: the width in pixels, wrapping, and the heads after which a wrapped line's
// later rows continue.
struct RowRules {
  int avail = 0;
  bool wrap = true;
  std::vector<std::string> heads;
  bool operator==(const RowRules&) const = default;
};

// Fills rows (cleared first) for text measured with advances. Without wrap, or when avail is 10
// or less, every logical line is one row. A row that has to break ends after its last blank that
// fits (a blank of the head or before it does not count), else at the last character that fits,
// and holds at least one character; no empty row follows a break. The later rows of a line with
// a head are narrower by the head's width (with its leading blanks), unless that is more than
// half of avail, when the line has no head. There is always at least one row.
void build_text_rows(FontAdvances& advances, const std::string& text, const RowRules& rules,
                     std::vector<TextRow>& rows);

// Turns rows, built for old_text with the same advances and rules, into the rows of new_text,
// building again only the logical lines between the first and the last byte that differ; the
// rows after them keep their shape and move by the change in length.
void update_text_rows(FontAdvances& advances, const std::string& old_text,
                      const std::string& new_text, const RowRules& rules,
                      std::vector<TextRow>& rows);

// The first row with start <= offset <= start + length (at a break, the end of the earlier row);
// the last row when none holds it. Rows as build_text_rows makes them, never empty.
int row_of_offset(const std::vector<TextRow>& rows, int offset);

}  // namespace xf
