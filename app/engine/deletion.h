// Acting on the plan: the one confirmation and the removal of the copies.
#pragma once

#include <cstdint>

#include "app/base/result.h"
#include "app/engine/plan.h"

// Where the prompt and the deletion lines go: into the report on standard output, or, when the
// report is a JSON document that must stay whole, to standard error.
enum class ActOutput { report, side_channel };

// Asks "Delete N files? [y/N] " for all `copies` of the run and reads one line from standard
// input. With ActOutput::report, the report so far is written first and taken out of `result`.
// True for an answer starting with y or Y.
bool confirm_deletion(uint64_t copies, Result& result, ActOutput output);

// Removes the copies of `group`, each only while the survivor and the copy are still the files
// the scan recorded (identity, size, modification time, regular file). Success adds
// "deleted PATH"; a skipped or failed removal adds one error line naming the path.
void remove_copies(const Plan& plan, const PlanGroup& group, Result& result, ActOutput output);
