// What another user may leave where the program is told to write, and a way to see that a run
// changed nothing else.
#pragma once

#include <string>
#include <vector>

#include "tests/kit/temp_dir.h"

struct PlantedTarget {
  std::string label;
  std::string path;    // where the program is told to write
  std::string reason;  // the reason the refusal names
};

// In `dir`: the victim "secret" (0600, root's if we are root) and, beside it, targets the
// program must refuse: a link to the victim and a dangling link to "made-through-link" (both
// owned by user nobody when we are root, as if planted), a FIFO, a directory and, when we may
// make one, a character device.
std::vector<PlantedTarget> plant_targets(const TempDir& dir);

// Everything under `root`: each name with its type, mode, owner and content or link target, in
// a fixed order, so two snapshots are equal exactly when nothing changed.
std::string tree_snapshot(const std::string& root);

// True when we run as root; tests that need another user's files skip otherwise.
bool running_as_root();
