// The simulated debugger keeps the library's trace log in a ring, as the public log header lays it out.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/orxlog/orxlog.h"
#include "sim/board/board.h"
#include "sim/host/host.h"
#include "sim/host/in_process_link.h"
#include "sim/host/trace_log.h"
#include "tests/support/child_process.h"

namespace {

using sim::TraceRecord;

// The records of one request that makes none of its own: markers round it, its scope, and the connection's lines.
const std::vector<TraceRecord> kRankRequest = {
    {.type = kORXLogMarkerSet},
    {.type = kORXLogScopeBegin, .name = "Stack", .text = "FlashDriver[2,1]::msg_get_detect_rank", .depth = 1},
    {.type = kORXLogText, .name = "STP__FlashDriver [2,1]", .text = "RECV: get_detect_rank: "},
    {.type = kORXLogText, .name = "STP__FlashDriver [2,1]", .text = "REPLY: get_detect_rank: rank:0x28"},
    {.type = kORXLogScopeEnd, .name = "Stack", .depth = 1},
    {.type = kORXLogMarkerClear},
};

// A debugger connected to the library's objects in this process, before any log was handed over.
struct InProcessHost {
  ~InProcessHost() {
    EXPECT_EQ(host.problems, std::vector<std::string>());
    EXPECT_EQ(link.failure(), "");
  }

  void askRank() { EXPECT_EQ(host.getDetectRank(), 40); }

  sim::Board board{"STM32F407"};
  sim::InProcessLink link{{initializeService, negotiate, driveIdle, shutdownService}};
  sim::Host host{link, board};
};

std::vector<TraceRecord> without_times(std::vector<TraceRecord> records) {
  for (TraceRecord& record : records) record.time = 0;
  return records;
}

bool in_time_order(const std::vector<TraceRecord>& records) {
  return std::ranges::is_sorted(records, {}, &TraceRecord::time);
}

TEST_IN_CHILD(TraceLog, HoldsTheScopeAndTheLinesOfARequest) {
  InProcessHost debugger;
  const sim::TraceLog log(OSPRA_SharedLibraryRegistrationCallbackV2);
  debugger.askRank();

  const sim::TraceLog::Reading reading = log.read();
  EXPECT_EQ(reading.error, "");
  EXPECT_EQ(without_times(reading.records), kRankRequest);
  EXPECT_TRUE(in_time_order(reading.records));
  EXPECT_EQ(reading.records.back().time >> 32, log.buffer().high_word);
}

TEST_IN_CHILD(TraceLog, AfterAWrapAlsoHoldsTheWholeRecordsOfThePassBefore) {
  constexpr size_t kRingWords = 200;  // A few requests.
  InProcessHost debugger;
  const sim::TraceLog log(OSPRA_SharedLibraryRegistrationCallbackV2, kRingWords);
  // The request that wraps the ring is the last, so the newest pass holds no more than its records.
  do {
    debugger.askRank();
  } while (!log.buffer().previous_end);

  const sim::TraceLog::Reading reading = log.read();
  EXPECT_EQ(reading.error, "");
  const std::vector<TraceRecord> records = without_times(reading.records);
  ASSERT_GT(records.size(), kRankRequest.size());
  for (size_t back = 1; back <= records.size(); ++back) {
    const size_t from_end = (back - 1) % kRankRequest.size() + 1;
    EXPECT_EQ(records[records.size() - back], kRankRequest[kRankRequest.size() - from_end]) << back;
  }
  EXPECT_TRUE(in_time_order(reading.records));
}

TEST_IN_CHILD(TraceLog, HoldsNumbersAndFunctionRecordsAndGivesEachRecordItsUpperHalf) {
  const sim::TraceLog log(OSPRA_SharedLibraryRegistrationCallbackV2);
  ORXLog_Int32("i", -2);
  ORXLog_UInt64("u", 0x0123456789ABCDEF);
  ORXLog_Marker(-3, true);
  ORXLog_FunctionExitValue(7);
  ORXLog_String("e", nullptr);
  // As though the records so far had another upper half, which the next record's high-word record then names.
  const uint32_t earlier_upper_half = ~log.buffer().high_word;
  ORXLog_GetThreadBuffer()->high_word = earlier_upper_half;
  ORXLog_UInt32("v", 9);

  const std::vector<TraceRecord> expected = {
      {.type = kORXLogInt32, .name = "i", .value = 0xFFFFFFFE},
      {.type = kORXLogUInt64, .name = "u", .value = 0x0123456789ABCDEF},
      {.type = kORXLogMarkerSet, .value = 0xFFFFFFFD},
      {.type = kORXLogFunctionExit, .value = 7},
      {.type = kORXLogText, .name = "e"},
      {.type = kORXLogUInt32, .name = "v", .value = 9},
  };
  const sim::TraceLog::Reading reading = log.read();
  EXPECT_EQ(reading.error, "");
  EXPECT_EQ(without_times(reading.records), expected);
  ASSERT_EQ(reading.records.size(), expected.size());
  for (size_t i = 0; i + 1 < expected.size(); ++i) EXPECT_EQ(reading.records[i].time >> 32, earlier_upper_half) << i;
  EXPECT_EQ(reading.records.back().time >> 32, log.buffer().high_word);
}

}  // namespace
