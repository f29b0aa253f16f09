#include "app/front/progress_line.h"

#include <gtest/gtest.h>

namespace {

// The amounts take the unit of the whole, so both read in figures a person can follow.
TEST(ProgressCounts, AmountsInTheUnitOfTheWhole) {
  struct Case {
    ScanProgress progress;
    const char* text;
  } cases[] = {
      {{4, 34, 17, 0}, "4 files found, 17 of 34 bytes read"},
      {{0, 0, 0, 0}, "0 files found, 0 of 0 bytes read"},
      {{9, 1000, 0, 0}, "9 files found, 0.00 kB of 1.00 kB read"},
      {{12, 3'240'000, 1'620'000, 0}, "12 files found, 1.62 MB of 3.24 MB read"},
      {{70'000, 3'240'000'000, 999'999, 0}, "70000 files found, 0.00 GB of 3.24 GB read"},
  };
  for (const Case& c : cases) EXPECT_EQ(progress_counts(c.progress), c.text);
}

}  // namespace
