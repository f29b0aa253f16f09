#include "app/gui/display_text.h"

#include <cstddef>
#include <string_view>

#include "app/base/utf8.h"

namespace {

constexpr std::size_t kSummaryCap = 110;

bool is_trimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The byte length of the first `chars` characters of line; a byte that starts no valid sequence
// counts as one character.
std::size_t chars_prefix(std::string_view line, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t taken = 0; taken < chars && at < line.size(); ++taken) {
    const std::size_t length = utf8_sequence(line.substr(at));
    at += length == 0 ? 1 : length;
  }
  return at;
}

}  // namespace

std::string trim(const std::string& s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && is_trimmed(s[begin])) ++begin;
  while (end > begin && is_trimmed(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::string summary_line(const std::string& shown) {
  const std::size_t last = shown.find_last_not_of('\n');
  if (last == std::string::npos) return "";
  const std::size_t previous_break = shown.rfind('\n', last);
  const std::size_t begin = previous_break == std::string::npos ? 0 : previous_break + 1;
  const std::string_view line = std::string_view(shown).substr(begin, last + 1 - begin);
  return std::string(line.substr(0, chars_prefix(line, kSummaryCap)));
}
