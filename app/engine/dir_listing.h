// Directory listings for the walk, made ahead of it on other threads. The walk's order and its
// choices stay its own; what moves to other cores is the reading of directories and the status
// of every entry, which is most of a walk's time.
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// One entry of a directory: its name, its status with links followed, and whether the name
// itself is a link. `error` is 0, or why the status could not be read: the entry is not scanned.
struct ListedEntry {
  std::string name;
  struct stat st;
  bool via_link;
  int error;
};

// Calls each(entry) for the entries of the directory `relative` below the directory handle
// `root_fd` ("." for that directory itself; any length), in the order the system lists them,
// until it answers false. Entries that are gone by then, and links that lead to nothing, are left
// out. Returns 0, or the errno of why the directory could not be opened or read to its end.
int for_each_entry(int root_fd, std::string_view relative,
                   const std::function<bool(ListedEntry&&)>& each);

struct ListingJob;

// Lists the directories the walk asks for, newest first, on `threads` threads; at most kAhead
// listings are made and not yet taken at any time, and a directory with more than kMostEntries
// entries is left to the walk, so the memory they hold stays small. Paths are the walk's: the
// walked directory `root` (open as `root_fd`), then "/" and a name for every level.
class ListingAhead {
 public:
  static constexpr size_t kAhead = 64;
  static constexpr size_t kMostEntries = 1024;

  ListingAhead(int threads, int root_fd, const std::string& root);
  ~ListingAhead();
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;

  // A directory the walk will come to; null when there are no threads to list it.
  std::shared_ptr<ListingJob> ask(const std::string& path);

  // Calls each(entry) for the entries of the asked directory `path`: from the listing made for
  // `job`, or, when none was made, it was too big or it ran short of descriptors, by listing it
  // now. Returns as for_each_entry.
  int take(const std::shared_ptr<ListingJob>& job, const std::string& path,
           const std::function<bool(ListedEntry&&)>& each);

  // The walk will not take the listing after all.
  void drop(const std::shared_ptr<ListingJob>& job);

 private:
  void work();
  bool has_pending();
  int list(const std::string& path, const std::function<bool(ListedEntry&&)>& each) const;

  const int root_fd_;
  const size_t root_length_;

  std::mutex mu_;
  std::condition_variable work_;                      // helpers wait here for a directory to list
  std::condition_variable listed_;                    // the walk waits here for a listing
  std::vector<std::shared_ptr<ListingJob>> pending_;  // newest last; some already claimed
  size_t outstanding_ = 0;  // listings begun or made and neither taken nor dropped
  bool stop_ = false;
  std::vector<std::thread> threads_;
};
