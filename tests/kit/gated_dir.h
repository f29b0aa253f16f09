// A directory whose files cannot be read until the test lets them: a view of a source directory,
// served through FUSE by a helper process that holds every read at a gate. An action that reads
// those files (a scan) is long by construction: it runs until the test opens the gate.
#pragma once

#include <sys/types.h>

#include <string>

class GatedDir {
 public:
  // Mounts a view of `source` at a fresh private directory.
  explicit GatedDir(const std::string& source);
  ~GatedDir();  // opens the gate, unmounts and removes the mount point
  GatedDir(const GatedDir&) = delete;
  GatedDir& operator=(const GatedDir&) = delete;

  // Empty once mounted; otherwise why not (no /dev/fuse, mounting refused), for GTEST_SKIP.
  const std::string& unavailable() const { return unavailable_; }
  // The view: the source's names, sizes, times and links; unlinking goes through to the source.
  const std::string& path() const { return mount_; }

  // Waits until a read waits at the gate, that is until the action has reached the files;
  // false after timeout_ms. Returns the held file's path in the view.
  bool wait_for_held_read(int timeout_ms, std::string* held = nullptr);
  // Lets the held reads and every later one through.
  void open_gate();
  // Holds the reads from now on again; reads held before are forgotten by wait_for_held_read.
  // False when the helper did not confirm it.
  bool close_gate();

 private:
  void stop();

  std::string mount_;
  std::string unavailable_;
  pid_t pid_ = -1;
  int control_ = -1;     // the helper's standard input
  int status_ = -1;      // its standard output
  std::string pending_;  // status text read but not yet taken line by line
};
