// The window's checks of what was typed, made before anything runs. The console takes any
// directory and any keep word as they are; the window refuses a directory that would show the
// empty report of a clean tree and a keep word that keeps by no rule.
#pragma once

#include <string>

// True for "newest", "oldest", "largest" and "smallest", as the keep policy spells them.
bool keep_word_known(const std::string& word);

constexpr const char* kUnknownKeepLine =
    "twinsift: keep must be newest, oldest, largest or smallest";

// What the error line of a directory that is not there starts with; the directory follows.
constexpr const char* kNoSuchDirectoryLine = "twinsift: no such directory: ";

// True when `dir` names a directory (a link to one included); `absolute` is then its absolute
// path, with links, "." and ".." resolved wherever the system resolves the whole path. Otherwise
// false with the error line: "twinsift: no such directory: DIR" when nothing is there or it is not
// a directory, the system's reason when it cannot be looked at.
bool check_directory(const std::string& dir, std::string& absolute, std::string& error_line);
