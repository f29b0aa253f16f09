/*
 * Checks that fmt expands printf conversions and returns long results whole.
 */
#include "app/base/fmt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Fmt, FormatsLikePrintfAndNeverCuts) {
  EXPECT_EQ(fmt("== %zu files x %lld bytes", size_t{3}, 17LL), "== 3 files x 17 bytes");
  EXPECT_EQ(fmt("%s", ""), "");
  // Lengths on both sides of 8192 and far past it; the closing Z shows that the tail survived.
  for (size_t length : {8191u, 8192u, 8193u, 100000u}) {
    std::string path(length, 'p');
    path.back() = 'Z';
    std::string line = fmt("   KEEP (%s): %s\n", "newest", path.c_str());
    EXPECT_EQ(line, "   KEEP (newest): " + path + "\n") << length;
  }
}

}  // namespace
