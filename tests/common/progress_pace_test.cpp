// When a long job redraws its progress: by the clock, not by the records.
#include "common/progress_pace.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(ProgressPaceTest, DueAtOnceThenOncePerPeriod) {
  FakeClock clock;
  ProgressPace pace(clock, Millis(50));
  EXPECT_TRUE(pace.Due()) << "the first question draws";
  int drawn = 0;
  // One second of work asked about every millisecond: 20 redraws.
  for (int ms = 1; ms <= 1000; ++ms) {
    clock.Advance(Millis(1));
    if (pace.Due()) ++drawn;
  }
  EXPECT_EQ(drawn, 20);
  EXPECT_FALSE(pace.Due()) << "not again at the same moment";
  clock.Advance(Millis(49));
  EXPECT_FALSE(pace.Due());
  clock.Advance(Millis(1));
  EXPECT_TRUE(pace.Due());
}

}  // namespace
}  // namespace lumora
