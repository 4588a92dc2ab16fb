#include "shared/orxlog/orxlog.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/win32/system.h"
#include "tests/support/fake_host_log.h"

namespace {

using Words = std::vector<uint32_t>;

// A host that keeps a ring buffer, and whose callbacks spoil errno and the last error as real ones may.
class RingHost : public testing::Test {
 protected:
  static constexpr size_t kRingWords = 100;
  static constexpr uint32_t kTlsIndex = 42;

  RingHost() {
    ring.fill(0xEEEEEEEE);
    buffer = {.cur = ring.data(), .start = ring.data(), .limit = ring.data() + kRingWords};
    allocations = 0;
    OSPRA_SharedLibraryRegistrationCallbackV2(&table);
    // Only a process's first record goes without the thread-local route.
    ORXLog_GetThreadBuffer();
  }

  // The words of the one record since the last call, without its time stamp.
  static Words takeRecord() {
    Words words(ring.data(), buffer.cur);
    buffer.cur = ring.data();
    if (words.size() > 2 && words[1] == kORXLogHighWord) words.erase(words.begin(), words.begin() + 2);
    if (!words.empty()) words.erase(words.begin());
    return words;
  }

  static std::string takeTextOfShortNamedRecord() { return reinterpret_cast<const char*>(&takeRecord().at(1)); }

  static void spoilErrors() {
    errno = EBADF;
    set_last_system_error(6);
  }

  static ORXLogThreadBuffer* fromSlot(uint32_t index) {
    spoilErrors();
    return index == kTlsIndex ? &buffer : nullptr;
  }

  static void* allocate(size_t count, size_t size) {
    spoilErrors();
    ++allocations;
    return std::calloc(count, size);
  }

  static inline std::array<uint32_t, kRingWords + 16664 / 4> ring{};
  static inline ORXLogThreadBuffer buffer;
  static inline uint32_t tls_index = kTlsIndex;
  static inline uint8_t enable_byte = 0;
  static inline int allocations = 0;

  ORXLogRegistration table{
      .version = 4,
      .get_thread_buffer = [] { return fromSlot(kTlsIndex); },
      .get_tls = [](uint32_t** index, ORXLogTlsAccessor* accessor) { *index = &tls_index, *accessor = fromSlot; },
      .enable_byte = &enable_byte,
      .free = std::free,
      .alloc = allocate};
};

TEST_F(RingHost, RecordsHaveTheLayoutOfTheirType) {
  const struct {
    void (*write)();
    Words words;
  } cases[] = {
      {[] { ORXLog_Int32("n", -1); }, {'n', 0xFFFFFFFF, 4, 6}},
      {[] { ORXLog_UInt32Alt("abcd", 5); }, {0x64636261, 0, 5, 8, 9}},
      {[] { ORXLog_Float("n", 1.0F); }, {'n', 0x3F800000, 4, 10}},
      {[] { ORXLog_Int64("n", 0x100000002); }, {'n', 2, 1, 4, 12}},
      {[] { ORXLog_DoubleAlt("n", 1.0); }, {'n', 0, 0x3FF00000, 4, 17}},
      {[] { ORXLog_String("e", nullptr); }, {'e', 4, 4}},
      {[] { ORXLog_StringAlt("e", ""); }, {'e', 0, 0x40004, 5}},
      {[] { ORXLog_Printf("e", "%d", 7); }, {'e', '7', 0x40004, 4}},
      {[] { ORXLog_Marker(-2, true); }, {0xFFFFFFFE, 20}},
      {[] { ORXLog_Marker(1, false); }, {1, 21}},
      {[] { ORXLog_FunctionExitValue(9); }, {9, 0, 2}},
      {[] { ORXLog_ScopeBegin(&Stack, "x"); }, {0x63617453, 'k', 'x', 0x40008, 1, 18}},
      {[] { ORXLog_ScopeEnd(&Stack); }, {0x63617453, 'k', 8, 1, 19}},
      {[] { ORXLog_ScopeEnd(&Stack); }, {}},
  };
  for (const auto& test : cases) {
    test.write();
    EXPECT_EQ(takeRecord(), test.words);
  }
}

TEST_F(RingHost, TheLargestRecordFitsBeyondTheLimitAndTheNextOneWraps) {
  const std::string huge(20000, 'x');
  ORXLogScope scope{huge.c_str()};
  buffer.cur = buffer.limit;
  buffer.high_word = 0xABCDEF01;

  ORXLog_ScopeBeginPrintf(&scope, "%s.", huge.c_str());
  EXPECT_EQ(buffer.cur, ring.data() + ring.size());
  EXPECT_EQ(Words(buffer.limit, buffer.limit + 2), (Words{0xABCDEF01, 3})) << "the previous upper half";
  EXPECT_EQ(Words(ring.end() - 4, ring.end()), (Words{0x00787878, 16384U << 16 | 256, 1, 18}));

  ORXLog_Marker(1, true);
  EXPECT_EQ(buffer.previous_end, ring.data() + ring.size());
  EXPECT_EQ(takeRecord(), (Words{1, 20}));
}

TEST_F(RingHost, LongFormattedTextsNeedTheHostsAllocator) {
  ORXLog_Printf("n", "%127d", 1);
  EXPECT_EQ(takeTextOfShortNamedRecord().size(), 127U);
  EXPECT_EQ(allocations, 0);

  ORXLog_Printf("n", "%128d", 1);
  EXPECT_EQ(takeTextOfShortNamedRecord(), std::string(127, ' ') + "1");

  table.alloc = nullptr;
  OSPRA_SharedLibraryRegistrationCallbackV2(&table);
  ORXLog_Printf("n", "%128d", 1);
  EXPECT_EQ(takeTextOfShortNamedRecord(), std::string(127, ' '));
}

TEST_F(RingHost, ErrorValuesSurviveTheHostsCallbacks) {
  errno = ENOENT;
  set_last_system_error(2);
  ORXLog_Printf("n", "%200d", 1);
  ORXLog_FunctionEnter();
  ORXLog_HostFree(ORXLog_HostStrdup("text"));
  const int error_number = errno;
  EXPECT_EQ(last_system_error(), 2U);
  EXPECT_EQ(error_number, ENOENT);
  EXPECT_EQ(allocations, 3);
  EXPECT_EQ(enable_byte, 1);
}

TEST_F(RingHost, ABusyBufferDropsTheRecordButAHostWriterGetsIt) {
  buffer.busy = 1;
  ORXLog_Int32("n", 1);
  EXPECT_EQ(takeRecord(), Words{});

  FakeHostLog log;
  table.version = 2;  // Too old to have a writer, so it leaves the earlier one in place.
  OSPRA_SharedLibraryRegistrationCallbackV2(&table);
  ORXLog_Int32("n", 2);
  EXPECT_EQ(log.texts("n"), std::vector<std::string>{"2"});
}

TEST_F(RingHost, ANullTableIsIgnoredAndAnOldOneIsReadOnlyToItsEnd) {
  OSPRA_SharedLibraryRegistrationCallbackV2(nullptr);
  ORXLog_Int32("n", 1);
  EXPECT_FALSE(takeRecord().empty());

  // A version-2 table ends where `write_record` would begin; the sanitizer catches a read beyond it.
  constexpr size_t kOldSize = offsetof(ORXLogRegistration, write_record);
  ORXLogRegistration old = table;
  old.version = 2;
  void* block = std::malloc(kOldSize);
  std::memcpy(block, &old, kOldSize);
  OSPRA_SharedLibraryRegistrationCallbackV2(static_cast<const ORXLogRegistration*>(block));
  std::free(block);
  ORXLog_Int32("n", 2);
  EXPECT_FALSE(takeRecord().empty());
}

}  // namespace
