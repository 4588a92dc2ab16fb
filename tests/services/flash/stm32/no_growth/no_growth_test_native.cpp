// The library lives in an IDE for days, so its memory must not grow with use.
#include <gtest/gtest.h>

#include "tests/services/flash/stm32/scenario.h"
#include "tests/support/counting_allocator.h"

namespace {

constexpr int kWarmUpRounds = 3;

// One of every operation, and one that fails. Returns the number of requests that the library made.
size_t exercise(sim::Rig& rig) {
  const Bytes data = random_bytes(64);
  EXPECT_TRUE(rig.host.detect(rig.bank()).detected && rig.host.findChipInDb(rig.bank()).geometry_selected);
  EXPECT_EQ(rig.erase(1), kSuccess);
  EXPECT_EQ(rig.program(1, data), kSuccess);
  EXPECT_EQ(rig.host.programDirect(rig.bank(), 1, std::span(data).first(4), 0x08000500), kSuccess);
  EXPECT_EQ(rig.crc(1), kSuccess);
  EXPECT_NE(rig.erase(-1), kSuccess);

  // The simulator's own records go through the hooks too.
  rig.host.printed.clear();
  rig.board.registerWrites().clear();
  return std::exchange(rig.host.transcript, {}).size();
}

TEST(NoGrowth, InAHundredThousandRequests) {
  CountingAllocator heap;
  sim::Rig rig(in_process_link(), *sim::find_device(kF0));
  ASSERT_TRUE(rig.identify());
  for (int round = 0; round < kWarmUpRounds; ++round) exercise(rig);

  const size_t settled = heap.liveBytes();
  for (size_t requests = 0; requests < 100'000 && !HasFailure();) requests += exercise(rig);
  EXPECT_EQ(heap.liveBytes(), settled);
}

TEST(NoGrowth, InAThousandConnections) {
  CountingAllocator heap;
  sim::Rig rig(in_process_link(), *sim::find_device(kF0));
  ASSERT_TRUE(rig.identify());
  const auto cycle = [&](int count) {
    for (int i = 0; i < count; ++i) {
      rig.host.reconnect();
      EXPECT_EQ(rig.host.getAgentSize(rig.bank()), 62);
      rig.host.transcript.clear();
    }
    return heap.liveBytes();
  };

  const size_t settled = cycle(kWarmUpRounds);
  EXPECT_EQ(cycle(1000), settled);
}

}  // namespace
