// The real binary started for a measurement: on the bench's server, with the window system,
// theme and render mode variables of the environment removed, in a folder of the caller's choice.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts `program args` with its standard output on a pipe (the read end, non-blocking, in
// out_fd) and standard input from /dev/null; in `dir` when it is not empty. -1 on failure.
pid_t spawn_child(const std::string& program, const std::vector<std::string>& args,
                  const std::string& display, int& out_fd, const std::string& dir = "");

// Kills the child and waits for it.
void end_child(pid_t pid);
