// A request to stop the run under way, made from another thread (the window's Escape or its
// close): the walk and the reads end soon after it, a deletion between two removals. Checking
// it is one relaxed load, cheap enough for every entry the walk lists and every chunk it reads.
#pragma once

void request_stop();
// Made by whoever starts a run, before it starts: the engine itself only reads the request.
void clear_stop();
// True once a stop was asked for, except on a thread that holds a StopHeldOff.
bool stop_requested();

// While one lives, stop_requested() answers false on its thread: work that must end whole once
// it has begun (one removal with the reads that check it) is not cut short midway.
class StopHeldOff {
 public:
  StopHeldOff();
  ~StopHeldOff();
  StopHeldOff(const StopHeldOff&) = delete;
  StopHeldOff& operator=(const StopHeldOff&) = delete;
};
