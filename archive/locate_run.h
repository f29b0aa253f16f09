// Finding the archiver and running it, and the other tools, as child processes.
#pragma once

#include <string>
#include <vector>

namespace zolvowrap {

// The archiver's path: ZOLVO_BIN, ./zolvo-bin, ./zolvo, then PATH/zolvo for each non-empty PATH
// entry, and last the stand-in installed with twinsift (<bindir>/../lib/twinsift/zolvo, taken
// from the running executable's directory); the first executable regular file that may run
// wins. An absolute path in a directory only we or root can write may; any other candidate (in
// the working directory, from a relative ZOLVO_BIN or PATH entry, or in a directory others can
// write) only when we or root own it and nobody else can write to it. One line on stderr names
// each candidate passed over, which is then not tried again. Empty when none qualifies.
std::string find_zolvo();

// 0 with the archiver's path in `out` (a bare name gets "./" in front, so that it is the file
// that runs); 2 after printing the not-found message.
int need_zolvo(std::string& out);

// Runs argv[0] with argv[1..] and the inherited streams, and waits for it. A bare name is looked
// up along PATH by the archiver's rule (so a program planted in the working directory never
// runs), and the child sees PATH without its relative and empty entries. 0 when it exited with
// 0; its exit status otherwise; 128 + the signal number when a signal ended it (with one line
// naming the tool and the signal), or when a stop signal came before it could start; 2 for an
// empty vector or a child that could not be started ("fork" perror line).
int run_argv(const std::vector<std::string>& argv);

// As run_argv, with the child started in the directory `cwd`.
int run_argv_in(const std::string& cwd, const std::vector<std::string>& argv);

// Removes a directory tree, unreadable directories in it too, but only one of the wrapper's own
// "/tmp/zolvo-convert-" directories.
void rm_rf(const std::string& path);

// A path handed to a tool as an operand: one that begins with "-" gets "./" in front, so that no
// tool takes it for an option; it still names the same file.
std::string as_operand(const std::string& path);

// Whether a command may write its output at `path`: a regular file or nothing there. Anything
// else (a link, FIFO, device, directory, socket) is never followed or replaced; one line says
// why, and false is returned.
bool may_write_output(const std::string& path);

// The part after the last "/"; the whole path without one; empty when it ends with "/".
std::string base_name(const std::string& path);

// Exact byte comparison of the end of `s` with `suffix`.
bool ends_with(const std::string& s, const char* suffix);

}  // namespace zolvowrap
