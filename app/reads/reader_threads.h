// The threads that read files: each reads through a private copy of the process's descriptor
// table, and the thread that starts them keeps the process's one, which the rest of the program
// shares.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

// parallel_for (threads.h) for reads: body(i) for every i in [0, count) on up to `threads`
// threads, the caller's among them.
void parallel_reads(size_t count, int threads, const std::function<void(size_t)>& body);

// start_thread (threads.h) for a thread that reads beside parallel_reads.
bool start_reader(std::thread& thread, std::function<void()> body);
