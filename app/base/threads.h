// Worker threads for the stages that read files.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

// TWINSIFT_THREADS when it holds a positive number, otherwise the cores this process may run on.
int thread_count();

// Starts `body` on `thread`. False when the system gives no more threads (a pids limit, ulimit
// -u) or the memory for one: the caller then goes on with the threads it has, down to its own
// alone. Running out of memory in `body` ends the process (see out_of_memory.h).
bool start_thread(std::thread& thread, std::function<void()> body);

// Calls body(i) for every i in [0, count) on up to `threads` threads (the caller's among them),
// each taking the next index as it becomes free, so long items do not hold up short ones. Returns
// when every call has returned.
void parallel_for(size_t count, int threads, const std::function<void(size_t)>& body);

// Called by a body of parallel_for that is about to wait for another body's progress: starts one
// more thread on the indices not yet taken, so that the waiting thread's core is not left idle.
// Does nothing outside parallel_for or when every index has been taken.
void parallel_for_lend_thread();
