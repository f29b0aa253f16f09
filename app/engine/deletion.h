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

// Told of each name of a copy right after it went ("deleted PATH", `removed` set) or did not (an
// error line naming the path). SIGINT, SIGTERM and SIGHUP wait while a removal and its report
// run, so that a run stopped by one of them has reported every removal it made. False when the
// line could not be recorded: nothing more is removed then.
using RemovalReport = std::function<bool(bool removed, const std::string& line)>;

// Removes every name of each copy of `group` that lies in the scanned tree on a path without
// links, while the copy and the survivor are still the files the scan recorded and hold the same
// bytes. Those bytes are compared unless the file times prove that neither file has changed
// since before the walk and the scan read both (neither digest came from the digest cache).
// Survivor and copy are held open, and after each unlink both are checked again: when the survivor
// went with the copy (one file seen under two identities) or either of them changed meanwhile, the
// copy is put back from its descriptor and the group's other copies stay. A stop request
// (run_stop.h) ends it between two copies: a copy once begun is checked and removed whole, with
// its lines. Each copy removed counts in count_file_removed. False when a report could not be
// recorded.
bool remove_copies(const Plan& plan, const PlanGroup& group, const RemovalReport& report);

// For tests: when set, called with each name right before it is unlinked, after all the checks.
extern void (*g_before_unlink)(const char* path);
