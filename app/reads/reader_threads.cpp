#include "app/reads/reader_threads.h"

#include <sched.h>

#include <cstdlib>
#include <cstring>

#include "app/base/threads.h"

namespace {

thread_local bool t_own_descriptors = false;

// TWINSIFT_SHARED_FD_TABLE=1 keeps the one table, as where the system refuses the copies, so
// that path can be run and compared on any machine.
bool private_descriptor_tables() {
  const char* text = std::getenv("TWINSIFT_SHARED_FD_TABLE");
  return !text || std::strcmp(text, "1") != 0;
}

// Every read opens and closes a file, and in a descriptor table shared by all threads each open
// and close takes the table's one lock: on many cores the workers then spend more time waiting
// for it than reading. A reading thread therefore makes its private copy before its first read
// (the reader's directory handle, opened before the threads start, is in the copy). Where the
// system refuses the copy, the thread uses the shared table.
void own_descriptor_table() {
  if (t_own_descriptors) return;
  t_own_descriptors = true;
  if (private_descriptor_tables()) unshare(CLONE_FILES);
}

}  // namespace

void parallel_reads(size_t count, int threads, const std::function<void(size_t)>& body) {
  const std::thread::id caller = std::this_thread::get_id();
  parallel_for(count, threads, [&](size_t i) {
    if (std::this_thread::get_id() != caller) own_descriptor_table();
    body(i);
  });
}

bool start_reader(std::thread& thread, std::function<void()> body) {
  return start_thread(thread, [body = std::move(body)] {
    own_descriptor_table();
    body();
  });
}
