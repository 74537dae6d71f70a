/*
 * Tests the free functions on a PositionHistory. RecordJump takes the position the view left and
 * the one it landed on. StepBack and StepForward take the current position and return the position
 * to go to, or nullopt at either end. A step stores the position it leaves, so scrolling between
 * jumps is kept. The tests also check that a new jump drops the forward entries, that a jump to
 * the current spot adds nothing, and that a long session keeps only the newest kMaxHistoryEntries.
 */
#include "pagelight/position_history.h"

#include <gtest/gtest.h>

namespace pagelight {
namespace {

TEST(PositionHistory, BackAndForwardRetraceTwoJumps) {
  PositionHistory history;
  RecordJump(history, 0, 100);
  RecordJump(history, 100, 200);
  EXPECT_EQ(StepBack(history, 200), 100);
  EXPECT_EQ(StepBack(history, 100), 0);
  EXPECT_FALSE(CanStepBack(history));
  EXPECT_EQ(StepBack(history, 0), std::nullopt);
  EXPECT_EQ(StepForward(history, 0), 100);
  EXPECT_EQ(StepForward(history, 100), 200);
  EXPECT_FALSE(CanStepForward(history));
  EXPECT_EQ(StepForward(history, 200), std::nullopt);
}

TEST(PositionHistory, StepsReturnToWhereTheReaderHadScrolled) {
  PositionHistory history;
  RecordJump(history, 0, 100);
  RecordJump(history, 150, 300);  // scrolled on from 100 to 150 before the second jump
  EXPECT_EQ(StepBack(history, 320), 150);
  EXPECT_EQ(StepForward(history, 150), 320);
}

TEST(PositionHistory, NewJumpDropsTheForwardEntries) {
  PositionHistory history;
  RecordJump(history, 0, 100);
  RecordJump(history, 100, 200);
  StepBack(history, 200);
  RecordJump(history, 100, 500);
  EXPECT_FALSE(CanStepForward(history));
  EXPECT_EQ(StepBack(history, 500), 100);
  EXPECT_EQ(StepBack(history, 100), 0);
  EXPECT_FALSE(CanStepBack(history));
}

TEST(PositionHistory, JumpToWhereTheViewStandsAddsNothing) {
  PositionHistory history;
  RecordJump(history, 0, 100);
  RecordJump(history, 100, 100);
  // The first jump stores both ends, 0 and 100; the second starts and lands at 100, so the list
  // still holds two entries.
  EXPECT_EQ(history.positions.size(), 2u);
  EXPECT_EQ(StepBack(history, 100), 0);
}

TEST(PositionHistory, LongSessionKeepsTheNewestEntries) {
  PositionHistory history;
  const int jumps = static_cast<int>(kMaxHistoryEntries) + 100;
  for (int jump = 1; jump <= jumps; ++jump)
    RecordJump(history, (jump - 1) * 10, jump * 10);
  EXPECT_EQ(history.positions.size(), kMaxHistoryEntries);
  EXPECT_EQ(StepBack(history, jumps * 10), (jumps - 1) * 10);
  while (CanStepBack(history))
    StepBack(history, 0);
  // The jumps store jumps + 1 positions (0, 10, …, jumps * 10), and only the newest
  // kMaxHistoryEntries stay. For example, a limit of 3 with 5 jumps leaves 30, 40 and 50, so the
  // front is (5 + 1 - 3) * 10 = 30.
  EXPECT_EQ(history.positions.front(), (jumps + 1 - static_cast<int>(kMaxHistoryEntries)) * 10);
}

}  // namespace
}  // namespace pagelight
