#include "bench/trace_log.h"

#include <array>
#include <cstdlib>

#include "shared/orxlog/host_interface.h"

namespace {

constexpr size_t kRingWords = 1 << 16;
constexpr size_t kLargestRecordWords = 16664 / 4;

std::array<uint32_t, kRingWords + kLargestRecordWords> ring;
ORXLogThreadBuffer buffer{.cur = ring.data(), .start = ring.data(), .limit = ring.data() + kRingWords};

}  // namespace

void register_trace_log() {
  const ORXLogRegistration table{
      .version = 4, .get_thread_buffer = [] { return &buffer; }, .free = std::free, .alloc = std::calloc};
  OSPRA_SharedLibraryRegistrationCallbackV2(&table);
}
