// Acting on the plan: the one confirmation and the removal of the copies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/base/result.h"
#include "app/engine/plan.h"

// Where the prompt and the deletion lines go: into the report on standard output, or, when the
// report is a JSON document that must stay whole, to standard error.
enum class ActOutput { report, side_channel };

// Asks "Delete N files? [y/N] " for all `copies` of the run, on standard output after the report
// so far (ActOutput::report; the caller writes that first) or on standard error, and reads one
// line from standard input. True for an answer starting with y or Y.
bool confirm_deletion(uint64_t copies, ActOutput output);

// Told of each copy right after it went ("deleted PATH", `removed` set) or did not (an error
// line naming the path). SIGINT, SIGTERM and SIGHUP wait while a removal and its report run,
// so that a run stopped by one of them has reported every removal it made.
using RemovalReport = std::function<void(bool removed, const std::string& line)>;

// Removes the copies of `group`, each only while the survivor and the copy are still the files
// the scan recorded (identity, size, modification time to the nanosecond, no status change
// since the walk began, regular file) and the copy lies in the scanned tree on a path without
// links. The survivor is held open meanwhile: when a removal took its last link (one file seen
// under two identities, as an overlay mount and its upper directory show it), its content is
// put back at the removed path and the group's other copies stay.
void remove_copies(const Plan& plan, const PlanGroup& group, const RemovalReport& report);
