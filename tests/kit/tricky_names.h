// File names that look alike or break lines when drawn as their bytes, each with the form the
// window shows it in: an escape sequence (and the name it would look like without it), a line
// feed, a tab, a byte that is no UTF-8, and two names of UTF-8 characters beyond ASCII.
#pragma once

struct TrickyName {
  const char* bytes;
  const char* shown;
};

inline constexpr TrickyName kTrickyNames[] = {
    {"esc\x1b[31mred.txt", "esc\\e[31mred.txt"},
    {"escred.txt", "escred.txt"},
    {"line\nfeed.txt", "line\\nfeed.txt"},
    {"tab\there.txt", "tab\\there.txt"},
    {"bad\xff"
     "byte.txt",
     "bad\\xffbyte.txt"},
    {"r\xc3\xa9sum\xc3\xa9.txt", "r\xc3\xa9sum\xc3\xa9.txt"},
    {"\xe6\x96\x87\xe4\xbb\xb6.txt", "\xe6\x96\x87\xe4\xbb\xb6.txt"},
};
