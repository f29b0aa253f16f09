/*
 * Reads the environment, settles the cache's path and its bound on entries, then makes the cache
 * and loads it. A value other than "1" that asks for a cache is taken as the path just as it
 * stands.
 */
#include "app/cache/cache_settings.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// A variable that names an absolute directory, or null.
const char* absolute_dir(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}

uint64_t most_entries() {
  if (const char* text = std::getenv("TWINSIFT_CACHE_MAX")) {
    char* end = nullptr;
    unsigned long long wanted = std::strtoull(text, &end, 10);
    // strtoull would skip leading blanks and turn "-1" into a huge number, so the text must begin
    // with a digit; "500x" fails because `end` stops at the x.
    if (std::isdigit(static_cast<unsigned char>(text[0])) && *end == '\0' && wanted > 0)
      return wanted;
  }
  return kDefaultMostEntries;
}

}  // namespace

std::unique_ptr<DigestCache> digest_cache_from_environment(std::vector<std::string>& errors) {
  const char* chosen = std::getenv("TWINSIFT_CACHE");
  if (!chosen || !*chosen || std::strcmp(chosen, "0") == 0) return nullptr;
  std::string path = chosen;
  if (path == "1") {
    // As the XDG base directories have it: a relative XDG_CACHE_HOME is to be ignored.
    if (const char* cache_home = absolute_dir("XDG_CACHE_HOME")) {
      path = std::string(cache_home) + "/twinsift/digests";
    } else if (const char* home = absolute_dir("HOME")) {
      path = std::string(home) + "/.cache/twinsift/digests";
    } else {
      errors.push_back(
          "twinsift: ignoring the digest cache: neither XDG_CACHE_HOME nor HOME "
          "names a directory");
      return nullptr;
    }
  }
  auto cache = std::make_unique<DigestCache>(path, most_entries());
  // The cache is returned even when loading adds a line to `errors`; null is kept for having no
  // path.
  cache->load(errors);
  return cache;
}
