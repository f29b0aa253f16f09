// A stop signal during a deletion. The sampling thread, or the window's signal thread when there
// is none, ends the process on SIGINT, SIGTERM or SIGHUP, while the window echoes a deletion's
// lines only once it has ended; so before it ends the process it waits here: the deletion stops
// between two removals and the event thread echoes the lines of those it made, and no file goes
// without its record.
#pragma once

// Event thread, right before a deletion starts. False once a stop signal came: the process is
// ending, and nothing more may be removed.
bool begin_removal();
// Event thread, once the deletion's lines are echoed.
void end_removal();

// The sampling thread's hook (ov_set_before_stop), and the signal thread's first step: asks the
// running deletion to stop and waits for end_removal; returns at once when none runs.
void finish_removal_before_stop();
