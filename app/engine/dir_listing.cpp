/*
 * Reads directories entry by entry and lets helper threads do so ahead of one consumer. ask()
 * queues a job, a helper in work() lists the newest, and take() hands the entries on or, if no
 * helper has begun, lists the directory itself. mu_ guards the job states, pending_ and
 * outstanding_, but is not held while a directory is read or `each` runs. A job is taken or
 * dropped once: a second take() could wait forever.
 */
#include "app/engine/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/base/descriptors.h"
#include "app/base/open_below.h"
#include "app/base/threads.h"

struct ListingJob {
  enum class State { pending, listing, listed, claimed };
  std::string path;
  State state = State::pending;
  int error = 0;          // as for_each_entry
  bool complete = false;  // false: too many entries, the walk lists it itself
  std::vector<ListedEntry> entries;
};

namespace {

// d_type answers without a system call; only where the file system leaves it DT_UNKNOWN is the
// name's own status read.
bool names_a_link(int dir_fd, const dirent* entry) {
  if (entry->d_type != DT_UNKNOWN) return entry->d_type == DT_LNK;
  struct stat st;
  return fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The status of a name that cannot be read means nothing is there to miss when the name is
// gone or is a link that leads to nothing (no target, or a cycle of links).
bool nothing_there(int dir_fd, const dirent* entry, int error) {
  if (error == ENOENT) return true;
  return (error == ENOTDIR || error == ELOOP) && names_a_link(dir_fd, entry);
}

}  // namespace

int for_each_entry(int root_fd, std::string_view relative,
                   const std::function<bool(ListedEntry&&)>& each) {
  DIR* handle = nullptr;
  const int dir_fd = open_waiting([&] {
    int fd = open_below(root_fd, relative, O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    handle = fdopendir(fd);
    if (handle) return fd;
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  });
  if (dir_fd < 0) return errno;
  int error = 0;
  for (;;) {
    // readdir() returns null both at the end and on an error; only an errno cleared beforehand
    // tells them apart.
    errno = 0;
    const dirent* entry = readdir(handle);
    if (!entry) {
      error = errno;
      break;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // Looked up from the listed directory rather than along the whole path, which would cost
    // as much as the rest of the walk.
    ListedEntry listed{name, {}, false, 0};
    if (fstatat(dir_fd, name, &listed.st, 0) != 0) {
      listed.error = errno;
      if (nothing_there(dir_fd, entry, listed.error)) continue;
    }
    listed.via_link = names_a_link(dir_fd, entry);
    if (!each(std::move(listed))) break;
  }
  give_back_directory(handle);
  return error;
}

ListingAhead::ListingAhead(int threads, int root_fd, const std::string& root)
    : root_fd_(root_fd), root_length_(root.size()) {
  for (int t = 0; t < threads; ++t) {
    std::thread helper;
    // A thread that does not start leaves fewer helpers; with none, ask() returns null and take()
    // lists everything itself.
    if (!start_thread(helper, [this] { work(); })) break;
    threads_.push_back(std::move(helper));
  }
}

// Helpers look at stop_ only between listings, so join() waits for those under way, while pending
// jobs are abandoned.
ListingAhead::~ListingAhead() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::shared_ptr<ListingJob> ListingAhead::ask(const std::string& path) {
  if (threads_.empty()) return nullptr;
  auto job = std::make_shared<ListingJob>();
  job->path = path;
  {
    std::lock_guard<std::mutex> lock(mu_);
    pending_.push_back(job);
  }
  work_.notify_one();
  return job;
}

// Needs mu_ held. take() and drop() leave claimed jobs in pending_, so those at the back are
// popped here; on true, the back is a job to list.
bool ListingAhead::has_pending() {
  while (!pending_.empty() && pending_.back()->state != ListingJob::State::pending)
    pending_.pop_back();
  return !pending_.empty();
}

void ListingAhead::work() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    work_.wait(lock, [&] { return stop_ || (outstanding_ < kAhead && has_pending()); });
    if (stop_) return;
    std::shared_ptr<ListingJob> job = std::move(pending_.back());
    pending_.pop_back();
    job->state = ListingJob::State::listing;
    ++outstanding_;
    lock.unlock();
    std::vector<ListedEntry> entries;
    bool complete = true;
    int error = list(job->path, [&](ListedEntry&& entry) {
      // The assignment also answers false, which ends the listing: 1024 entries are still
      // complete, a 1025th is not.
      if (entries.size() == kMostEntries) return complete = false;
      entries.push_back(std::move(entry));
      return true;
    });
    lock.lock();
    job->error = error;
    job->complete = complete;
    job->entries = std::move(entries);
    job->state = ListingJob::State::listed;
    listed_.notify_one();
  }
}

int ListingAhead::list(const std::string& path,
                       const std::function<bool(ListedEntry&&)>& each) const {
  // With the root "/data" (length 5), "/data/a/b" gives "a/b" and "/data" itself gives ".".
  std::string_view relative =
      path.size() > root_length_ ? std::string_view(path).substr(root_length_ + 1) : ".";
  return for_each_entry(root_fd_, relative, each);
}

int ListingAhead::take(const std::shared_ptr<ListingJob>& job, const std::string& path,
                       const std::function<bool(ListedEntry&&)>& each) {
  if (job) {
    std::unique_lock<std::mutex> lock(mu_);
    if (job->state == ListingJob::State::pending) {
      // Waiting for a helper would gain nothing here; the claim makes has_pending() discard the
      // job.
      job->state = ListingJob::State::claimed;
    } else {
      listed_.wait(lock, [&] { return job->state == ListingJob::State::listed; });
      job->state = ListingJob::State::claimed;
      --outstanding_;
      // No helper touches a listed job again, so its entries need no lock, and `each` may call
      // ask() or drop(), which lock mu_ themselves.
      lock.unlock();
      work_.notify_one();
      // A helper that ran short of descriptors gave up once none came back; the walk tries
      // again, as the one thread that lists alone.
      if (job->complete && !is_shortage(job->error)) {
        for (ListedEntry& entry : job->entries)
          if (!each(std::move(entry))) break;
        return job->error;
      }
    }
  }
  return list(path, each);
}

void ListingAhead::drop(const std::shared_ptr<ListingJob>& job) {
  if (!job) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    ListingJob::State was = job->state;
    job->state = ListingJob::State::claimed;
    // Only jobs a helper has begun are counted, so dropping a pending one frees no slot.
    if (was == ListingJob::State::listing || was == ListingJob::State::listed) --outstanding_;
  }
  work_.notify_one();
}
