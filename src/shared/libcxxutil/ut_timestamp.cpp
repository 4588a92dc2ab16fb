#include "shared/libcxxutil/ut_timestamp.h"

#include <array>
#include <cstdint>

#include "shared/format/format.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/owners/gen_ptr.h"

int ut_format_timestamp(char* buffer, size_t size, const char* suffix) {
  constexpr int64_t kMicrosecondsPerSecond = 1'000'000;
  constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

  const int64_t now = ut_local_time_us();
  const auto second = static_cast<int>(now / kMicrosecondsPerSecond % kSecondsPerDay);
  const auto fraction = static_cast<int>(now % kMicrosecondsPerSecond);
  return gen_snprintf(buffer, size, "%02d:%02d:%02d.%06d%s", second / 3600, second / 60 % 60, second % 60, fraction,
                      suffix);
}

char* ut_new_timestamp() {
  GenString stamp = make_gen_block<char>(kTimestampSize);
  ut_format_timestamp(stamp.get(), kTimestampSize, "");
  return stamp.release();
}

const char* ut_static_timestamp() {
  static constinit std::array<char, kTimestampSize> stamp{};
  ut_format_timestamp(stamp.data(), stamp.size(), "");
  return stamp.data();
}
