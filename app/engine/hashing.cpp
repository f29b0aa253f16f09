#include "app/engine/hashing.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "app/base/threads.h"
#include "app/engine/class_leaders.h"
#include "app/engine/progress.h"
#include "app/engine/small_runs.h"
#include "app/reads/file_reads.h"
#include "app/reads/rotational.h"

// Every listed record gets the SHA-256 of its own bytes: the member order of a group depends on
// how the digests of all records of colliding sizes compare, so none may be left out. Not every
// record needs a hash of its own, though. Files of up to kSmallRunBytes are taken a size run at a
// time (see small_runs.h). Larger same-size files are first sorted into sets by a key over their
// first and last kEndBytes; of each set only the first member is hashed, and the others are
// compared with it byte for byte, at memory speed, and take its digest when equal. Members that
// differ form classes of their own, each hashed once from the point where it parted from its
// leader (see class_leaders.h), so neither copies that happen to follow a twin nor a twin that
// differs in the middle cost a hash of their own.
//
// All reads are spread over the worker threads, longest task first so that no big file starts
// last. On a spinning disk, parallel reads would cost seeks: there the workers read only what
// the page cache holds, and leave the rest to one reader per disk, in table order.

namespace {

static_assert(kSmallRunBytes >= 2 * kEndBytes, "a look at the ends must not overlap");

// The threads that read, and which of the table's devices are spinning disks: found once a scan.
struct Readers {
  int threads;
  std::vector<uint8_t> rotational;  // by device index
};

Readers readers_for(const FileTable& table) {
  Readers readers{thread_count(), std::vector<uint8_t>(table.devices.size())};
  for (size_t d = 0; d < table.devices.size(); ++d) readers.rotational[d] = device_is_rotational(table.devices[d]);
  return readers;
}

// Calls task(i, mode) for every position i of `order` on the readers' threads. A record on a
// spinning disk is first tried cache-only; when the task answers false (it would have had to
// wait for the disk), the record waits for that disk's one reader, which takes such records in
// table order once the rest are done.
void read_records(const FileTable& table, const Readers& readers, const std::vector<uint32_t>& order,
                  const std::function<bool(size_t, ReadMode)>& task) {
  const int threads = readers.threads;
  std::mutex mu;
  std::vector<std::vector<size_t>> waiting(table.devices.size());
  parallel_for(order.size(), threads, [&](size_t i) {
    uint32_t device = table.files[order[i]].device;
    if (task(i, readers.rotational[device] ? ReadMode::cache_only : ReadMode::may_wait)) return;
    std::lock_guard<std::mutex> lock(mu);
    waiting[device].push_back(i);
  });
  std::vector<std::vector<size_t>*> disks;
  for (std::vector<size_t>& positions : waiting) {
    if (positions.empty()) continue;
    std::sort(positions.begin(), positions.end(), [&](size_t a, size_t b) { return order[a] < order[b]; });
    disks.push_back(&positions);
  }
  parallel_for(disks.size(), threads, [&](size_t d) {
    for (size_t i : *disks[d]) task(i, ReadMode::may_wait);
  });
}

// Records that may be copies of each other: set s is members[starts[s]] .. members[starts[s + 1] - 1].
struct CandidateSets {
  std::vector<uint32_t> members;
  std::vector<uint32_t> starts{0};
  size_t count() const { return starts.size() - 1; }
  void close_set() { starts.push_back(static_cast<uint32_t>(members.size())); }
};

// The records of `indices` (in table order, all larger than kSmallRunBytes) in sets of equal
// size and key, each in table order. Records whose ends could not be read are marked failed here
// and join no set.
CandidateSets candidate_sets(FileTable& table, const FileReader& reader, const Readers& readers,
                             const std::vector<uint32_t>& indices) {
  std::vector<uint64_t> keys(indices.size());
  std::vector<uint8_t> read_ok(indices.size(), 1);
  read_records(table, readers, indices, [&](size_t i, ReadMode mode) {
    FileEntry& entry = table.files[indices[i]];
    ReadError error;
    if (reader.ends_key(recorded_file(table, entry), mode, keys[i], error)) return true;
    if (error.kind == ReadError::Kind::would_block) return false;
    set_hash_failed(entry, error);
    read_ok[i] = 0;
    return true;
  });

  CandidateSets sets;
  std::vector<std::pair<uint64_t, uint32_t>> run;  // (key, record) of one size
  for (size_t begin = 0; begin < indices.size();) {
    int64_t size = table.files[indices[begin]].size;
    size_t end = begin;
    run.clear();
    for (; end < indices.size() && table.files[indices[end]].size == size; ++end)
      if (read_ok[end]) run.push_back({keys[end], indices[end]});
    begin = end;
    std::sort(run.begin(), run.end());
    for (size_t i = 0; i < run.size(); ++i) {
      sets.members.push_back(run[i].second);
      if (i + 1 == run.size() || run[i + 1].first != run[i].first) sets.close_set();
    }
  }
  return sets;
}

// One read task per record. A set's first member leads its set; the others follow: they are
// compared with a leader, and take its digest, or lead a class of their own.
enum class Role : uint8_t {
  run,     // hashes the small files members[first .. first + count - 1]
  alone,   // hashed on its own
  leads,   // hashes `leader`'s record
  follows, // is compared with `leader`, the leader of its set, first
  same,    // was found to hold the bytes of `leader`
};

struct ReadTask {
  uint32_t record;  // of a run: its first member
  uint32_t first = 0;
  uint32_t count = 0;
  Role role = Role::alone;
  bool deferred = false;  // it would have had to wait for the disk, so it runs again later
  Leader* leader = nullptr;
};

// What every task of one hashing stage shares.
struct HashingRun {
  FileTable& table;
  const FileReader& reader;
  const Readers& readers;
  const std::vector<uint32_t>& members;  // the listed records, for the tasks of small runs
  LeaderRegistry leaders;
};

// False when the record's reads would have had to wait for the disk.
bool hash_task(HashingRun& run, uint32_t record, ReadMode mode) {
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
  if (leader.parent)
    g_scan_counters.bytes_to_hash.fetch_add(static_cast<uint64_t>(entry.size) - ctx.total, std::memory_order_relaxed);
  DigestTap tap{leader.interval, [&](const sha256_ctx& state) { leaders.publish(leader, state); }};
  ReadError error;
  bool hashed = run.reader.continue_digest(recorded_file(run.table, entry), mode, ctx, &tap, entry.digest, error);
  leaders.end(leader);
  if (hashed) entry.state = HashState::hashed;
  else if (error.kind == ReadError::Kind::would_block) return false;
  else set_hash_failed(entry, error);
  return true;
}

// A follower is compared with at most this many leaders before it leads a class of its own, so
// that a set of many distinct files costs a few compares for each, not one for each class.
constexpr int kMostCompares = 4;

bool follow(HashingRun& run, ReadTask& task, ReadMode mode) {
  const RecordedFile file = recorded_file(run.table, run.table.files[task.record]);
  int compares = 0;
  for (Leader* leader = task.leader;;) {
    const RecordedFile other = recorded_file(run.table, run.table.files[leader->record]);
    Comparison answer = run.reader.compare(file, other, leader->start, mode);
    if (answer.outcome == Comparison::Outcome::same) {
      task.role = Role::same;
      task.leader = leader;
      return true;
    }
    if (answer.outcome == Comparison::Outcome::failed) {
      if (answer.error.kind == ReadError::Kind::would_block) return false;
      // Either file may be the one at fault; a hash of its own tells for this one.
      task.role = Role::alone;
      g_scan_counters.bytes_to_hash.fetch_add(static_cast<uint64_t>(file.size), std::memory_order_relaxed);
      return hash_task(run, task.record, mode);
    }
    auto [next, created] = ++compares == kMostCompares
                               ? std::pair{&run.leaders.own_class(*leader, answer.differs_at, task.record), true}
                               : run.leaders.child_for(*leader, answer.differs_at, task.record);
    if (created) {
      task.role = Role::leads;
      task.leader = next;
      return lead(run, *next, mode);
    }
    leader = next;
  }
}

bool run_task(HashingRun& run, ReadTask& task, ReadMode mode) {
  // A deferred task runs again with waiting reads allowed; a deferred follower is just hashed.
  if (task.deferred && task.role == Role::follows) task.role = Role::alone;
  if (task.deferred) mode = ReadMode::may_wait;
  bool done = task.role == Role::run     ? hash_small_run(run.table, run.reader, &run.members[task.first], task.count, mode)
              : task.role == Role::leads ? lead(run, *task.leader, mode)
              : task.role == Role::alone ? hash_task(run, task.record, mode)
                                         : follow(run, task, mode);
  task.deferred = !done;
  return done;
}

// Runs the longest tasks first, so that none starts late and ends last: a compare runs several
// times faster than a hash, but a follower may part and hash the rest, so it counts for two
// fifths of its size. Each set's leader still comes before its followers.
void run_tasks(HashingRun& run, std::vector<ReadTask>& tasks) {
  auto cost = [&](const ReadTask& task) {
    int64_t size = run.table.files[task.record].size;
    return task.role == Role::follows ? size / 5 * 2 : size;
  };
  std::stable_sort(tasks.begin(), tasks.end(), [&](const ReadTask& a, const ReadTask& b) { return cost(a) > cost(b); });
  std::vector<uint32_t> records(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) records[i] = tasks[i].record;
  read_records(run.table, run.readers, records, [&](size_t i, ReadMode mode) { return run_task(run, tasks[i], mode); });
}

}  // namespace

bool hash_file(const RecordedFile& file, Digest& out, ReadError& error) {
  return FileReader().digest(file, ReadMode::may_wait, out, error);
}

void hash_records(FileTable& table, const FileReader& reader, const std::vector<uint32_t>& indices) {
  const Readers readers = readers_for(table);
  std::vector<ReadTask> tasks;
  std::vector<uint32_t> larger;
  uint64_t bytes = 0;
  for (size_t begin = 0; begin < indices.size();) {
    int64_t size = table.files[indices[begin]].size;
    size_t end = begin;
    while (end < indices.size() && table.files[indices[end]].size == size) ++end;
    bytes += static_cast<uint64_t>(size) * (end - begin);
    if (size <= kSmallRunBytes) {
      tasks.push_back({indices[begin], static_cast<uint32_t>(begin), static_cast<uint32_t>(end - begin), Role::run});
    } else {
      larger.insert(larger.end(), indices.begin() + static_cast<ptrdiff_t>(begin),
                    indices.begin() + static_cast<ptrdiff_t>(end));
    }
    begin = end;
  }
  g_scan_counters.bytes_to_hash.fetch_add(bytes, std::memory_order_relaxed);

  CandidateSets sets = candidate_sets(table, reader, readers, larger);
  HashingRun run{table, reader, readers, indices, {}};
  for (uint32_t s = 0; s < sets.count(); ++s) {
    uint32_t first = sets.members[sets.starts[s]];
    bool alone = sets.starts[s + 1] - sets.starts[s] == 1;
    Leader* leader = alone ? nullptr : &run.leaders.add_root(first, table.files[first].size);
    for (uint32_t m = sets.starts[s]; m < sets.starts[s + 1]; ++m) {
      Role role = alone ? Role::alone : m == sets.starts[s] ? Role::leads : Role::follows;
      tasks.push_back({sets.members[m], 0, 0, role, false, leader});
    }
  }
  run_tasks(run, tasks);

  // A digest is right when its hash ended well and any state it continued was right. Records
  // whose digest or leader is not right are hashed again on their own.
  run.leaders.settle([&](uint32_t record) { return table.files[record].state == HashState::hashed; });
  std::vector<ReadTask> again;
  for (const ReadTask& task : tasks) {
    FileEntry& entry = table.files[task.record];
    bool same = task.role == Role::same;
    if (same && task.leader->valid) {
      entry.digest = table.files[task.leader->record].digest;
      entry.state = HashState::hashed;
    } else if (same || (task.role == Role::leads && entry.state == HashState::hashed && !task.leader->valid)) {
      again.push_back({task.record});
    }
  }
  run_tasks(run, again);
}
