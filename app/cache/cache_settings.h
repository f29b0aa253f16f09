// Which cache a run uses, from the environment: TWINSIFT_CACHE names the file ("1": the user's
// cache directory's twinsift/digests; unset, empty or "0": none), TWINSIFT_CACHE_MAX the most
// entries it keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/cache/digest_cache.h"

constexpr uint64_t kDefaultMostEntries = 20000000;

// The cache the environment asks for, loaded; null when it asks for none, or names none that can
// be found (one line in `errors` then says so). A file that cannot be used adds its line.
std::unique_ptr<DigestCache> digest_cache_from_environment(std::vector<std::string>& errors);
