#include "shared/indgensys/scheduling.h"

#include <algorithm>
#include <limits>

#include "shared/gen_switch/gen_switch.h"
#include "shared/indgen/numbers.h"
#include "shared/indgensys/environment.h"

GSWITCH_DEFINE(HostProcessorsEnvVariable, true);

int gen_sleep(uint32_t seconds) {
  return gen_msleep(static_cast<uint32_t>(std::min<uint64_t>(uint64_t{seconds} * 1000, kSleepForever)));
}

int gen_yield() { return gen_msleep(0); }

int gen_getnumprocessors() {
  if (GSwitch_IsOn(&HostProcessorsEnvVariable)) {
    const int64_t chosen = gen_strtoll(gen_getenv("ORX_NUM_HOST_PROCESSORS", ""), nullptr, 0);
    if (chosen > 0) return static_cast<int>(std::min<int64_t>(chosen, std::numeric_limits<int>::max()));
  }
  return system_processor_count();
}
