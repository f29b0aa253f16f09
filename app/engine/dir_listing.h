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
#include <thread>
#include <vector>

// One entry of a directory: its name, its status with links followed, and whether the name
// itself is a link. Entries whose status cannot be read are left out.
struct ListedEntry {
  std::string name;
  struct stat st;
  bool via_link;
};

// Calls each(entry) for the entries of `path` in the order the system lists them, until it
// answers false; false when the directory cannot be opened.
bool for_each_entry(const std::string& path, const std::function<bool(ListedEntry&&)>& each);

struct ListingJob;

// Lists the directories the walk asks for, newest first, on `threads` threads; at most kAhead
// listings are made and not yet taken at any time, and a directory with more than kMostEntries
// entries is left to the walk, so the memory they hold stays small.
class ListingAhead {
 public:
  static constexpr size_t kAhead = 64;
  static constexpr size_t kMostEntries = 1024;

  explicit ListingAhead(int threads);
  ~ListingAhead();
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;

  // A directory the walk will come to; null when there are no threads to list it.
  std::shared_ptr<ListingJob> ask(const std::string& path);

  // Calls each(entry) for the entries of the asked directory `path`: from the listing made for
  // `job`, or, when none was made or it was too big, by listing it now. False when the
  // directory cannot be opened.
  bool take(const std::shared_ptr<ListingJob>& job, const std::string& path,
            const std::function<bool(ListedEntry&&)>& each);

  // The walk will not take the listing after all.
  void drop(const std::shared_ptr<ListingJob>& job);

 private:
  void work();
  bool has_pending();

  std::mutex mu_;
  std::condition_variable work_;    // helpers wait here for a directory to list
  std::condition_variable listed_;  // the walk waits here for a listing
  std::vector<std::shared_ptr<ListingJob>> pending_;  // newest last; some already claimed
  size_t outstanding_ = 0;  // listings begun or made and neither taken nor dropped
  bool stop_ = false;
  std::vector<std::thread> threads_;
};
