#include <windows.h>

#include <array>

#include <gtest/gtest.h>

#include "shared/orxlog/orxlog.h"
#include "tests/support/child_process.h"

namespace {

TEST_IN_CHILD(ThreadLocalRoute, WithoutAnAccessorTheBufferComesFromTheSystemsSlot) {
  static std::array<uint32_t, 64> ring{};
  static ORXLogThreadBuffer buffer{.cur = ring.data(), .start = ring.data(), .limit = &ring.back()};
  static uint32_t slot = TlsAlloc();
  static int requests = 0;
  const auto get_thread_buffer = [] {
    ++requests;
    TlsSetValue(slot, &buffer);
    return &buffer;
  };
  ORXLog_RegisterV1(get_thread_buffer, [](uint32_t** index, ORXLogTlsAccessor*) { *index = &slot; });

  for (const int32_t value : {1, 2}) {
    SetLastError(ERROR_ACCESS_DENIED);
    ORXLog_Marker(value, true);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_EQ(buffer.cur[-2], static_cast<uint32_t>(value));
  }
  EXPECT_EQ(requests, 1);

  // As on a thread that has not logged yet.
  TlsSetValue(slot, nullptr);
  buffer.busy = 1;
  EXPECT_EQ(ORXLog_GetThreadBuffer(), &buffer);
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(buffer.busy, 0);
}

}  // namespace
