// Descriptors under a limit. The scan's threads open files and directories all the time; where
// the process may hold few descriptors (RLIMIT_NOFILE), or the system runs short of them or of
// kernel memory, an open that fails for that reason waits until another of the scan's threads
// has given one back and tries again, so that a shortage costs time, not files.
//
// The rule that keeps this from waiting for ever: a thread never waits while it holds a
// descriptor counted here, and a waiting thread gives up once no other thread holds one, since
// then no release can come.
#pragma once

#include <dirent.h>

#include <cerrno>

// How many descriptors the process may still open below its soft RLIMIT_NOFILE, counted up to
// `enough` (the count stops there, so asking costs a few calls).
int free_descriptors(int enough);

// A failure that may pass once descriptors or memory are given back: EMFILE, ENFILE, ENOMEM.
bool is_shortage(int error);

// The count of open_counted: one more before the call, one less when it failed.
void begin_holding();
void end_holding_unopened();

// Calls attempt() (an open: a descriptor, or -1 with errno) and counts what it opens as held by
// the calling thread. The count starts before the call, so that a waiting thread never sees a
// descriptor that is open and not yet counted.
template <typename Attempt>
int open_counted(Attempt attempt) {
  begin_holding();
  const int fd = attempt();
  if (fd < 0) {
    const int error = errno;
    end_holding_unopened();
    errno = error;
  }
  return fd;
}

// Closes a descriptor counted by open_counted (on the thread that holds it) and wakes the
// threads waiting for one.
void give_back_descriptor(int fd);

// The same for a directory handle made from such a descriptor (closedir).
void give_back_directory(DIR* handle);

// One thread's wait after a shortage. Made after the failed call and before it is tried again,
// so that no release after that is missed.
class DescriptorWait {
 public:
  DescriptorWait();
  ~DescriptorWait();
  DescriptorWait(const DescriptorWait&) = delete;
  DescriptorWait& operator=(const DescriptorWait&) = delete;

  // Waits until another thread has given a descriptor back since the last try, and answers true
  // (at once when one already has, or when no other thread holds one and that was not so at the
  // last try); false when the last try failed while no other thread held one.
  bool next();

 private:
  unsigned long seen_;       // releases counted before the last try
  unsigned long own_seen_;   // of them, the waiting thread's own
  bool idle_tried_ = false;  // the last try was made while no other thread held one
};

// Calls attempt() (a call that answers -1 with errno when it fails) until it succeeds, fails for
// another reason than a shortage, or nothing more can be given back; returns its last answer with
// that answer's errno. The caller must hold no counted descriptor.
template <typename Attempt>
int retry_after_shortage(Attempt attempt) {
  int answer = attempt();
  if (answer < 0 && is_shortage(errno)) {
    DescriptorWait wait;
    for (;;) {
      answer = attempt();
      const int error = errno;
      if (answer >= 0 || !is_shortage(error) || !wait.next()) {
        errno = error;
        break;
      }
    }
  }
  return answer;
}

// open_counted, waiting out shortages as retry_after_shortage.
template <typename Attempt>
int open_waiting(Attempt attempt) {
  return retry_after_shortage([&] { return open_counted(attempt); });
}
