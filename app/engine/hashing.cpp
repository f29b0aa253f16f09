#include "app/engine/hashing.h"

#include <algorithm>
#include <utility>

#include "app/base/index_sets.h"
#include "app/base/run_stop.h"
#include "app/base/runs.h"
#include "app/base/scan_counters.h"
#include "app/engine/class_leaders.h"
#include "app/engine/small_runs.h"
#include "app/reads/file_reads.h"
#include "app/reads/read_schedule.h"

// Every listed record gets the SHA-256 of its own bytes: the member order of a group depends on
// how the digests of all records of colliding sizes compare, so none may be left out. Not every
// record needs a hash of its own, though. Files of up to kSmallRunBytes are taken a size run at a
// time (see small_runs.h). Larger same-size files are first sorted into sets by a key over their
// first and last kEndBytes; of each set only the first member is hashed, and the others are
// compared with it byte for byte, at memory speed, and take its digest when equal. Members that
// differ form classes of their own, each hashed once from the point where it parted from its
// leader (see class_leaders.h), so neither copies that happen to follow a twin nor a twin that
// differs in the middle cost a hash of their own. Which thread reads what, and when, is the
// read schedule's (see read_schedule.h).

namespace {

static_assert(kSmallRunBytes >= 2 * kEndBytes, "a look at the ends must not overlap");

// Records that may be copies of each other, one set of them each.
using CandidateSets = IndexSets;

auto same_size(const FileTable& table, const std::vector<uint32_t>& indices) {
  return [&table, &indices](size_t a, size_t b) {
    return table.files[indices[a]].size == table.files[indices[b]].size;
  };
}

// The records of `indices` (in table order, all larger than kSmallRunBytes) in sets of equal
// size and key, each in table order. Records whose ends could not be read are marked failed here
// and join no set.
CandidateSets candidate_sets(FileTable& table, const FileReader& reader, ReadSchedule& schedule,
                             const std::vector<uint32_t>& indices) {
  std::vector<uint64_t> keys(indices.size());
  std::vector<uint8_t> read_ok(indices.size(), 1);
  std::vector<ReadItem> items(indices.size());
  for (size_t i = 0; i < indices.size(); ++i)
    items[i] = {indices[i], table.files[indices[i]].device, 2 * kEndBytes};
  auto file = [&](size_t i) { return recorded_file(table, table.files[indices[i]]); };
  ReadCalls calls;
  calls.task = [&](size_t i, ReadMode mode) {
    if (stop_requested()) return true;
    ReadError error;
    if (reader.ends_key(file(i), mode, keys[i], error)) return true;
    if (error.kind == ReadError::Kind::would_block) return false;
    set_hash_failed(table.files[indices[i]], error);
    read_ok[i] = 0;
    return true;
  };
  calls.fetch = [&](size_t i, int64_t) {
    return stop_requested() ? int64_t{0} : reader.fetch_ends(file(i));
  };
  calls.probe = [&](size_t i) { return reader.read_past_cache(file(i)); };
  schedule.run(items, calls);

  CandidateSets sets;
  std::vector<std::pair<uint64_t, uint32_t>> run;  // (key, record) of one size
  for_each_run(indices.size(), same_size(table, indices), [&](size_t begin, size_t end) {
    run.clear();
    for (size_t i = begin; i < end; ++i)
      if (read_ok[i]) run.push_back({keys[i], indices[i]});
    std::sort(run.begin(), run.end());
    for_each_run(
        run.size(), [&](size_t a, size_t b) { return run[a].first == run[b].first; },
        [&](size_t key_begin, size_t key_end) {
          for (size_t i = key_begin; i < key_end; ++i) sets.members.push_back(run[i].second);
          sets.close_set();
        });
  });
  return sets;
}

// One read task per small run and per larger record. A set's first member leads its set; the
// others follow. How a task's role changes while it runs:
//
//   follows -> same     equal to the leader it is compared with: takes that leader's digest
//   follows -> leads    parts from its leader where no class starts yet, or has been compared
//                       with kMostCompares leaders: leads a class of its own
//   follows -> alone    a read failed (either file may be at fault), or it would have had to
//                       wait for a spinning disk: hashed on its own
//   run, alone, leads and same do not change; after every hash has ended, the second pass
//   (hash_again) hashes some same and leads tasks again, on their own.
enum class Role : uint8_t {
  run,      // hashes the small files members[first .. first + count - 1]
  alone,    // hashed on its own
  leads,    // hashes `leader`'s record
  follows,  // is compared with `leader`, the leader of its set, first
  same,     // was found to hold the bytes of `leader`
};

struct ReadTask {
  uint32_t record;  // of a run: its first member
  uint32_t first = 0;
  uint32_t count = 0;
  Role role = Role::alone;
  bool deferred = false;  // it would have had to wait for the disk, so it runs again later
  Leader* leader = nullptr;
};

// The second-pass rule. A digest is right when its hash ended well and any state it continued
// was right; a copy whose leader's digest is not right, and a leader that hashed well from a
// state that was not, are hashed again on their own.
bool hash_again(const ReadTask& task, const FileEntry& entry) {
  if (task.role == Role::same) return !task.leader->valid;
  return task.role == Role::leads && entry.state == HashState::hashed && !task.leader->valid;
}

// What every task of one hashing stage shares.
struct HashingRun {
  FileTable& table;
  const FileReader& reader;
  ReadSchedule& schedule;
  const std::vector<uint32_t>& members;  // the listed records, for the tasks of small runs
  LeaderRegistry leaders;
};

// False when the record's reads would have had to wait for the disk.
bool hash_alone(HashingRun& run, uint32_t record, ReadMode mode) {
  FileEntry& entry = run.table.files[record];
  ReadError error;
  if (run.reader.digest(recorded_file(run.table, entry), mode, entry.digest, error)) {
    entry.state = HashState::hashed;
    return true;
  }
  if (error.kind == ReadError::Kind::would_block) return false;
  set_hash_failed(entry, error);
  return true;
}

// Hashes the leader's record, from its parent's state at its start when the parent's hash gets
// there, publishing its own checkpoints on the way.
bool lead(HashingRun& run, Leader& leader, ReadMode mode) {
  FileEntry& entry = run.table.files[leader.record];
  LeaderRegistry& leaders = run.leaders;
  sha256_ctx ctx;
  sha256_init(ctx);
  leader.from_parent = leader.parent && leaders.state_at(*leader.parent, leader.start, ctx);
  // A class that parts from this one in its first interval starts from this same state.
  if (ctx.total > 0) leaders.publish(leader, ctx);
  if (leader.parent) expect_bytes(static_cast<uint64_t>(entry.size) - ctx.total);
  DigestTap tap{leader.interval, [&](const sha256_ctx& state) { leaders.publish(leader, state); }};
  ReadError error;
  bool hashed = run.reader.continue_digest(recorded_file(run.table, entry), mode, ctx, &tap,
                                           entry.digest, error);
  leaders.end(leader);
  if (hashed) {
    entry.state = HashState::hashed;
    return true;
  }
  if (error.kind == ReadError::Kind::would_block) return false;
  set_hash_failed(entry, error);
  return true;
}

// A follower is compared with at most this many leaders before it leads a class of its own, so
// that a set of many distinct files costs a few compares for each, not one for each class.
constexpr int kMostCompares = 4;

bool start_leading(HashingRun& run, ReadTask& task, Leader& leader, ReadMode mode) {
  task.role = Role::leads;
  task.leader = &leader;
  return lead(run, leader, mode);
}

bool follow(HashingRun& run, ReadTask& task, ReadMode mode) {
  const RecordedFile file = recorded_file(run.table, run.table.files[task.record]);
  Leader* leader = task.leader;
  for (int compares = 1;; ++compares) {
    const RecordedFile other = recorded_file(run.table, run.table.files[leader->record]);
    Comparison answer = run.reader.compare(file, other, leader->start, mode);
    if (answer.outcome == Comparison::Outcome::same) {
      task.role = Role::same;
      task.leader = leader;
      return true;
    }
    if (answer.outcome == Comparison::Outcome::failed) {
      if (answer.error.kind == ReadError::Kind::would_block) return false;
      task.role = Role::alone;
      expect_bytes(static_cast<uint64_t>(file.size));
      return hash_alone(run, task.record, mode);
    }
    if (compares == kMostCompares)
      return start_leading(run, task,
                           run.leaders.own_class(*leader, answer.differs_at, task.record), mode);
    auto [next, created] = run.leaders.child_for(*leader, answer.differs_at, task.record);
    if (created) return start_leading(run, task, *next, mode);
    leader = next;
  }
}

bool run_task(HashingRun& run, ReadTask& task, ReadMode mode) {
  // After a stop nothing more is read; a leader still ends, so that no class waits for its state.
  if (stop_requested()) {
    if (task.role == Role::leads) run.leaders.end(*task.leader);
    return true;
  }
  // A follower that would have had to wait for a spinning disk is hashed on its own by the
  // disk's reader, which then reads one file instead of two.
  if (task.deferred && task.role == Role::follows) task.role = Role::alone;
  bool done = true;
  switch (task.role) {
    case Role::run:
      done = hash_small_run(run.table, run.reader, &run.members[task.first], task.count, mode);
      break;
    case Role::alone: done = hash_alone(run, task.record, mode); break;
    case Role::leads: done = lead(run, *task.leader, mode); break;
    case Role::follows: done = follow(run, task, mode); break;
    case Role::same: break;
  }
  task.deferred = !done;
  return done;
}

// A compare runs several times faster than a hash, but a follower may part and hash the rest,
// so it counts for two fifths of its size.
int64_t read_cost(const FileTable& table, const ReadTask& task) {
  int64_t size = table.files[task.record].size;
  if (task.role == Role::follows) return size / 5 * 2;
  return size;
}

// Asks for the bytes the task reads when it runs after waiting was refused: a follower then
// reads only its own file (see run_task).
int64_t fetch_task(const HashingRun& run, const ReadTask& task, int64_t piece) {
  if (task.role != Role::run)
    return run.reader.fetch(recorded_file(run.table, run.table.files[task.record]), piece);
  int64_t bytes = 0;
  for (uint32_t m = task.first; m < task.first + task.count; ++m)
    bytes += run.reader.fetch(recorded_file(run.table, run.table.files[run.members[m]]), piece);
  return bytes;
}

// Each set's leader costs more than its followers, so it still starts before them.
void run_tasks(HashingRun& run, std::vector<ReadTask>& tasks) {
  std::vector<ReadItem> items(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i)
    items[i] = {tasks[i].record, run.table.files[tasks[i].record].device,
                read_cost(run.table, tasks[i])};
  ReadCalls calls;
  calls.task = [&](size_t i, ReadMode mode) { return run_task(run, tasks[i], mode); };
  calls.fetch = [&](size_t i, int64_t piece) {
    return stop_requested() ? int64_t{0} : fetch_task(run, tasks[i], piece);
  };
  calls.probe = [&](size_t i) {
    return run.reader.read_past_cache(recorded_file(run.table, run.table.files[tasks[i].record]));
  };
  run.schedule.run(items, calls);
}

// The tasks of the sets: the first member of a set of several leads it and the others follow;
// a set of one is hashed alone.
void add_set_tasks(HashingRun& run, const CandidateSets& sets, std::vector<ReadTask>& tasks) {
  for (uint32_t s = 0; s < sets.count(); ++s) {
    const uint32_t begin = sets.starts[s], end = sets.starts[s + 1];
    const uint32_t first = sets.members[begin];
    if (end - begin == 1) {
      tasks.push_back({first, 0, 0, Role::alone, false, nullptr});
      continue;
    }
    Leader* leader = &run.leaders.add_root(first, run.table.files[first].size);
    tasks.push_back({first, 0, 0, Role::leads, false, leader});
    for (uint32_t m = begin + 1; m < end; ++m)
      tasks.push_back({sets.members[m], 0, 0, Role::follows, false, leader});
  }
}

}  // namespace

bool hash_file(const RecordedFile& file, Digest& out, ReadError& error) {
  return FileReader().digest(file, ReadMode::may_wait, out, error);
}

void hash_records(FileTable& table, const FileReader& reader,
                  const std::vector<uint32_t>& indices) {
  ReadSchedule schedule(table.devices);
  std::vector<ReadTask> tasks;
  std::vector<uint32_t> larger;
  uint64_t bytes = 0;
  for_each_run(indices.size(), same_size(table, indices), [&](size_t begin, size_t end) {
    int64_t size = table.files[indices[begin]].size;
    bytes += static_cast<uint64_t>(size) * (end - begin);
    if (size <= kSmallRunBytes) {
      tasks.push_back({indices[begin], static_cast<uint32_t>(begin),
                       static_cast<uint32_t>(end - begin), Role::run});
    } else {
      larger.insert(larger.end(), indices.begin() + static_cast<ptrdiff_t>(begin),
                    indices.begin() + static_cast<ptrdiff_t>(end));
    }
  });
  expect_bytes(bytes);

  HashingRun run{table, reader, schedule, indices, {}};
  add_set_tasks(run, candidate_sets(table, reader, schedule, larger), tasks);
  run_tasks(run, tasks);

  run.leaders.settle(
      [&](uint32_t record) { return table.files[record].state == HashState::hashed; });
  std::vector<ReadTask> again;
  for (const ReadTask& task : tasks) {
    FileEntry& entry = table.files[task.record];
    if (hash_again(task, entry)) {
      again.push_back({task.record});
    } else if (task.role == Role::same) {
      entry.digest = table.files[task.leader->record].digest;
      entry.state = HashState::hashed;
    }
  }
  run_tasks(run, again);
}
