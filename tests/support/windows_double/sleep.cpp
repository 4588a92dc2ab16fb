#include <chrono>
#include <thread>

#include "shared/indgensys/scheduling.h"

int gen_msleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return 0;
}
