// Running out of memory. The run then ends with the one line "twinsift: out of memory" and status
// 2, at a point where stopping loses nothing: before any removal, or between two removals with
// the record of the last one written. A reserve set aside at the start lets the allocation that
// first runs short succeed, so a removal under way and its record complete; the run stops at its
// next safe point.
#pragma once

constexpr int kOutOfMemoryStatus = 2;
constexpr const char* kOutOfMemoryLine = "twinsift: out of memory";

// Sets the reserve aside; called once, at the start.
void reserve_memory();

// True once the reserve has been used: the run must stop at its next safe point.
bool memory_ran_short();

// Throws std::bad_alloc when memory ran short, for the safe points of the run.
void stop_if_memory_ran_short();

// Writes the line and a newline to standard error, allocating nothing, once: a thread that comes
// second waits for the first to end the process.
void report_out_of_memory();

// For threads that cannot hand the failure to the one that runs the stage: reports it and ends
// the process at once. Only the scan's stages run on such threads, and they remove nothing.
[[noreturn]] void exit_out_of_memory();
