// The leaders of the classes of identical files inside a set of same-size candidates.
//
// Of each set, the first member is hashed and the others are compared with it. A member that
// differs from its leader first at some offset is still equal to it before that offset, and so
// are the other members that differ there: those form a class of their own, led by the first of
// them to get there, whose hash takes the state its parent's hash had at a checkpoint before the
// difference instead of starting over, and which the rest of its class is compared with from
// there. So every distinct content is hashed once, and a twin that differs in the middle costs
// half a hash, started as soon as its parent's hash has passed the checkpoint. A member is
// compared with a few leaders at most, though: many distinct files that part at one point would
// otherwise each be compared with all the classes before them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "app/base/sha256.h"

struct Leader {
  uint32_t record;                 // in the file table
  bool from_parent = false;        // the record's digest continued the parent's state
  bool valid = false;              // set once every hash has ended: the record's digest is right
  std::atomic<bool> ended{false};  // its hash has ended, well or not
  int64_t size;
  int64_t start;     // the bytes before it equal the parent's; a multiple of the interval
  int64_t interval;  // checkpoint spacing, the same for the whole set
  Leader* parent;    // null for the first member of a set
  Leader* first_child = nullptr;   // the classes parting from it, linked through next_sibling;
  Leader* next_sibling = nullptr;  // both under the registry's lock
  std::unique_ptr<sha256_ctx[]> checkpoints;  // [k]: the state after (k + 1) * interval bytes
  std::atomic<int64_t> reached{0};            // checkpoints up to this offset are published
};

class LeaderRegistry {
 public:
  // The leader of a set whose first member is `record`.
  Leader& add_root(uint32_t record, int64_t size);

  // The leader a member differing from `parent` first at `differs_at` is compared with next,
  // and false; or, when no member got there before, a new leader for `record`, and true.
  std::pair<Leader*, bool> child_for(Leader& parent, int64_t differs_at, uint32_t record);

  // A new leader for `record`, which differs from `parent` first at `differs_at`, that no other
  // member is compared with.
  Leader& own_class(Leader& parent, int64_t differs_at, uint32_t record);

  // Called by the leader's hash at each checkpoint and once when it ends.
  void publish(Leader& leader, const sha256_ctx& ctx);
  void end(Leader& leader);

  // Waits until `leader` has published its state at `offset` (a checkpoint) and copies it; false
  // when its hash ended before getting there.
  bool state_at(Leader& leader, int64_t offset, sha256_ctx& out);

  // After every hash has ended: sets each leader's `valid` from its record's `hashed` answer
  // (which the caller gives) and its parent's validity.
  template <typename Hashed>
  void settle(Hashed hashed) {
    for (Leader& leader : leaders_)  // parents come before their children
      leader.valid = hashed(leader.record) && (!leader.from_parent || leader.parent->valid);
  }

 private:
  Leader& add(uint32_t record, int64_t size, int64_t start, Leader* parent);

  std::deque<Leader> leaders_;  // in order of creation; never moved
  std::mutex mu_;
  std::condition_variable progress_;
  std::atomic<int> waiting_{0};
};
