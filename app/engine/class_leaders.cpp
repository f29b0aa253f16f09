#include "app/engine/class_leaders.h"

#include <algorithm>

#include "app/base/threads.h"
#include "app/reads/file_reads.h"

namespace {

// At most about this many checkpoints per leader, so their memory stays small for any size.
constexpr int64_t kMostCheckpoints = 1024;

int64_t checkpoint_interval(int64_t size) {
  int64_t chunks = (size + kDigestChunk * kMostCheckpoints - 1) / (kDigestChunk * kMostCheckpoints);
  return kDigestChunk * std::max<int64_t>(1, chunks);
}

// Where the class of a member that differs from `parent` first at `differs_at` starts.
int64_t class_start(const Leader& parent, int64_t differs_at) {
  return differs_at / parent.interval * parent.interval;
}

}  // namespace

Leader& LeaderRegistry::add(uint32_t record, int64_t size, int64_t start, Leader* parent) {
  Leader& leader = leaders_.emplace_back();
  leader.record = record;
  leader.size = size;
  leader.start = start;
  leader.parent = parent;
  leader.interval = parent ? parent->interval : checkpoint_interval(size);
  // Checkpoints lie before the end, so a file of up to one interval has none.
  if (size > leader.interval)
    leader.checkpoints =
        std::make_unique<sha256_ctx[]>(static_cast<size_t>((size - 1) / leader.interval));
  return leader;
}

Leader& LeaderRegistry::add_root(uint32_t record, int64_t size) {
  std::lock_guard<std::mutex> lock(mu_);
  return add(record, size, 0, nullptr);
}

std::pair<Leader*, bool> LeaderRegistry::child_for(Leader& parent, int64_t differs_at,
                                                   uint32_t record) {
  int64_t start = class_start(parent, differs_at);
  std::lock_guard<std::mutex> lock(mu_);
  for (Leader* child = parent.first_child; child; child = child->next_sibling)
    if (child->start == start) return {child, false};
  Leader& child = add(record, parent.size, start, &parent);
  child.next_sibling = parent.first_child;
  parent.first_child = &child;
  return {&child, true};
}

Leader& LeaderRegistry::own_class(Leader& parent, int64_t differs_at, uint32_t record) {
  std::lock_guard<std::mutex> lock(mu_);
  return add(record, parent.size, class_start(parent, differs_at), &parent);
}

void LeaderRegistry::publish(Leader& leader, const sha256_ctx& ctx) {
  int64_t offset = static_cast<int64_t>(ctx.total);
  // A leader hashed again from the first byte passes its early checkpoints a second time; they
  // stay as they are, since others may be reading them.
  if (offset <= leader.reached.load()) return;
  leader.checkpoints[static_cast<size_t>(offset / leader.interval - 1)] = ctx;
  leader.reached.store(offset);
  if (waiting_.load() > 0) {
    std::lock_guard<std::mutex> lock(mu_);
    progress_.notify_all();
  }
}

void LeaderRegistry::end(Leader& leader) {
  leader.ended.store(true);
  if (waiting_.load() > 0) {
    std::lock_guard<std::mutex> lock(mu_);
    progress_.notify_all();
  }
}

bool LeaderRegistry::state_at(Leader& leader, int64_t offset, sha256_ctx& out) {
  if (offset == 0) {
    sha256_init(out);
    return true;
  }
  if (leader.reached.load() < offset && !leader.ended.load()) {
    parallel_for_lend_thread();
    std::unique_lock<std::mutex> lock(mu_);
    waiting_.fetch_add(1);
    progress_.wait(lock, [&] { return leader.reached.load() >= offset || leader.ended.load(); });
    waiting_.fetch_sub(1);
  }
  if (leader.reached.load() < offset) return false;
  out = leader.checkpoints[static_cast<size_t>(offset / leader.interval - 1)];
  return true;
}
