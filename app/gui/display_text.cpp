#include "app/gui/display_text.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::size_t kSummaryCap = 110;

bool is_trimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_parameter_byte(unsigned char c) { return c >= 0x20 && c <= 0x3F; }
bool is_final_byte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// Length of the control sequence starting with ESC at s[i] (escape, "[" and final byte
// included), or 0 when s[i] does not start a complete one.
std::size_t control_sequence_length(const std::string& s, std::size_t i) {
  if (i + 1 >= s.size() || s[i + 1] != '[') return 0;
  for (std::size_t j = i + 2; j < s.size(); ++j) {
    unsigned char c = static_cast<unsigned char>(s[j]);
    if (is_final_byte(c)) return j - i + 1;
    if (!is_parameter_byte(c)) return 0;
  }
  return 0;
}

}  // namespace

std::string trim(const std::string& s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && is_trimmed(s[begin])) ++begin;
  while (end > begin && is_trimmed(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::string sanitize_display(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0x1B) {
      std::size_t length = control_sequence_length(s, i);
      if (length > 0) {
        i += length - 1;
        continue;
      }
    }
    bool drawable = c == '\t' || c == '\n' || (c >= 0x20 && c <= 0x7E);
    out.push_back(drawable ? static_cast<char>(c) : '?');
  }
  return out;
}

std::string summary_line(const std::string& text) {
  std::string clean = sanitize_display(text);
  std::size_t last = clean.find_last_not_of('\n');
  if (last == std::string::npos) return "";
  std::size_t previous_break = clean.rfind('\n', last);
  std::size_t begin = previous_break == std::string::npos ? 0 : previous_break + 1;
  return clean.substr(begin, std::min(last + 1 - begin, kSummaryCap));
}
