// Opening many files of one directory by their whole paths looks up every directory on the way
// each time. A thread that opens them one after another keeps a handle on the last directory
// and opens the next file of it by its name alone.
#pragma once

// open(path, flags), through the calling thread's handle on the directory of `path` when it has
// one, else after taking one. Errors are those of open.
int open_through_directory(const char* path, int flags);

// Lets go of the calling thread's handle (other threads let go of theirs when they end).
void forget_directory();
