#include "toolkit/widgets/text_rows.h"

#include <algorithm>

#include "toolkit/widgets/text_chars.h"

namespace xf {
namespace {

void extend_to(PieceWidths& piece, std::size_t end) {
  while (piece.end() < end) piece.extend();
}

// Whether text[s, end) fits, given a walk from s that has already gone past the first prefix too
// wide. Completed units only add width, so once they alone are too wide the rest is too.
bool rest_fits(FontAdvances& advances, PieceWidths& piece, std::size_t end, int avail) {
  while (piece.end() < end) {
    if (advances.widths_grow && piece.completed() > avail) return false;
    piece.extend();
  }
  return saturate_width(piece.width()) <= avail;
}

// Where the head of the line text[begin, end) ends and how far its later rows are indented;
// (begin, 0) for a line without a head, or whose head takes more than half the width.
struct Head {
  std::size_t end = 0;
  int indent = 0;
};

Head head_of(FontAdvances& advances, const std::string& text, std::size_t begin, std::size_t end,
             const RowRules& rules) {
  std::size_t p = begin;
  while (p < end && text[p] == ' ') ++p;
  for (const std::string& head : rules.heads) {
    if (head.empty() || head.size() > end - p || text.compare(p, head.size(), head) != 0) continue;
    const std::size_t head_end = p + head.size();
    const int indent = saturate_width(piece_width(advances, text, begin, head_end));
    if (indent > rules.avail / 2) break;
    return Head{head_end, indent};
  }
  return Head{begin, 0};
}

// The rows of the logical line text[begin, end) with wrapping on.
void wrap_line(FontAdvances& advances, const std::string& text, std::size_t begin, std::size_t end,
               const RowRules& rules, std::vector<TextRow>& rows) {
  const Head head = head_of(advances, text, begin, end, rules);
  std::size_t s = begin;
  while (true) {
    const bool first = s == begin;
    const int indent = first ? 0 : head.indent;
    const int avail = rules.avail - indent;
    const std::size_t n = end - s;
    if (n == 0) {
      rows.push_back(TextRow{int(s), 0, 0});
      return;
    }
    // The row is the longest prefix that fits when grown one character at a time from one
    // character; the first too wide prefix of two or more characters ends the growth.
    PieceWidths piece(advances, text, s);
    extend_to(piece, char_end(text, s));
    std::size_t fitting = piece.end();
    bool too_wide = false;
    while (piece.end() < end) {
      const std::size_t next = char_end(text, piece.end());
      extend_to(piece, next);
      if (saturate_width(piece.width()) > avail) {
        too_wide = true;
        break;
      }
      fitting = next;
    }
    const bool whole =
        too_wide ? rest_fits(advances, piece, end, avail) : saturate_width(piece.width()) <= avail;
    if (whole) {
      rows.push_back(TextRow{int(s), int(n), indent});
      return;
    }
    // After the last blank that fits, unless it belongs to the head.
    const std::size_t blanks_from = first ? head.end : s;
    std::size_t row_end = fitting;
    for (std::size_t k = fitting; k > s && k > blanks_from; --k) {
      if (text[k - 1] == ' ') {
        row_end = k;
        break;
      }
    }
    rows.push_back(TextRow{int(s), int(row_end - s), indent});
    s = row_end;
    if (s >= end) return;
  }
}

// Appends the rows of the logical lines from begin (a line start) up to the one that ends at
// last_end (a newline or the text's end).
void append_rows(FontAdvances& advances, const std::string& text, std::size_t begin,
                 std::size_t last_end, const RowRules& rules, std::vector<TextRow>& rows) {
  const bool wrapping = rules.wrap && rules.avail > 10;
  while (true) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    if (wrapping) {
      wrap_line(advances, text, begin, end, rules, rows);
    } else {
      rows.push_back(TextRow{int(begin), int(end - begin), 0});
    }
    if (end >= last_end) return;
    begin = end + 1;
  }
}

}  // namespace

void build_text_rows(FontAdvances& advances, const std::string& text, const RowRules& rules,
                     std::vector<TextRow>& rows) {
  rows.clear();
  append_rows(advances, text, 0, text.size(), rules, rows);
}

void update_text_rows(FontAdvances& advances, const std::string& old_text,
                      const std::string& new_text, const RowRules& rules,
                      std::vector<TextRow>& rows) {
  const std::size_t old_size = old_text.size(), new_size = new_text.size();
  const std::size_t shorter = std::min(old_size, new_size);
  const std::size_t prefix = std::size_t(
      std::mismatch(old_text.begin(), old_text.begin() + shorter, new_text.begin()).first -
      old_text.begin());
  if (prefix == old_size && prefix == new_size) return;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix &&
         old_text[old_size - 1 - suffix] == new_text[new_size - 1 - suffix])
    ++suffix;

  // From the start of the first changed line to the end of the last one, in the new text.
  const std::size_t newline_before =
      prefix == 0 ? std::string::npos : new_text.rfind('\n', prefix - 1);
  const std::size_t begin = newline_before == std::string::npos ? 0 : newline_before + 1;
  const std::size_t newline_after = new_text.find('\n', new_size - suffix);
  const std::size_t end = newline_after == std::string::npos ? new_size : newline_after;

  const auto by_start = [](const TextRow& row, std::size_t value) {
    return std::size_t(row.start) < value;
  };
  const auto kept_before = std::lower_bound(rows.begin(), rows.end(), begin, by_start);
  std::vector<TextRow> tail;
  if (newline_after != std::string::npos) {
    // The same newline in the old text; the rows of the lines after it only move.
    const std::size_t old_newline = newline_after - new_size + old_size;
    const long long shift = (long long)new_size - (long long)old_size;
    for (auto it = std::lower_bound(kept_before, rows.end(), old_newline + 1, by_start);
         it != rows.end(); ++it)
      tail.push_back(TextRow{int(it->start + shift), it->length, it->indent});
  }
  rows.erase(kept_before, rows.end());
  append_rows(advances, new_text, begin, end, rules, rows);
  rows.insert(rows.end(), tail.begin(), tail.end());
}

int row_of_offset(const std::vector<TextRow>& rows, int offset) {
  // Rows follow each other in the text, so the last one starting at or before the offset is the
  // candidate, unless the row before it ends right there.
  auto after = std::upper_bound(rows.begin(), rows.end(), offset,
                                [](int value, const TextRow& row) { return value < row.start; });
  if (after == rows.begin()) return int(rows.size()) - 1;
  int index = int(after - rows.begin()) - 1;
  const auto holds = [&](int i) {
    return rows[i].start <= offset && offset <= rows[i].start + rows[i].length;
  };
  if (index > 0 && holds(index - 1)) return index - 1;
  if (holds(index)) return index;
  return int(rows.size()) - 1;
}

}  // namespace xf
