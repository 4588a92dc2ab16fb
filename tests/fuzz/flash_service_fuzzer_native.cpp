// The STM32 service under a debugger that sends anything: requests with any fields or none, answers to the library's
// own requests that are wrong, empty or missing, bytes that are no packet, and a connection that is cut at any point.
// Whatever arrives, the library must neither crash nor hang.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/host/in_process_link.h"
#include "sim/rig/rig.h"

namespace {

// One part for each programming agent. The L1 has EEPROM as well.
constexpr const char* kParts[] = {"STM32F101C8", "STM32F407VG", "STM32L431CB",
                                  "STM32L100RC", "STM32H7B0AB", "STM32H723VG"};

constexpr const char* kRequests[] = {"asynchronous_erase", "blank_map",       "block_crc",      "block_erase_done",
                                     "block_erased",       "copy_to_flash",   "detect",         "driver_valid",
                                     "driver_version",     "find_chip_in_db", "get_agent_size", "get_detect_rank",
                                     "get_flash_type",     "program_direct",  "read_array",     "reset",
                                     "start_block_erase",  "verify"};

constexpr sim::Fault kFaults[] = {sim::Fault::error_reply, sim::Fault::empty_reply, sim::Fault::cut,
                                  sim::Fault::garbage};

constexpr size_t kMaxText = 512;
constexpr int32_t kMaxPolls = 64;

sim::Link& link() {
  static sim::InProcessLink link{{initializeService, negotiate, driveIdle, shutdownService}};
  return link;
}

class Session {
 public:
  Session(FuzzedDataProvider& data, const sim::Device& device) : data_(data), rig_(link(), device) {
    rig_.host.on_request = [this](const sim::Request&) { return answer(); };
  }

  void run() {
    if (data_.ConsumeBool()) rig_.identify();
    while (data_.remaining_bytes() > 0 && rig_.host.connected()) step();
  }

 private:
  // Most requests of the library are carried out, so that it gets far enough to meet the few that are not.
  sim::Text answer() {
    if (data_.remaining_bytes() == 0 || data_.ConsumeIntegralInRange(0, 7) != 0) return std::nullopt;
    return data_.ConsumeRandomLengthString(kMaxText);
  }

  sim::HostBank& bank() {
    if (rig_.host.banks.empty()) rig_.host.addBank(sim::kFlashBase);
    return rig_.bank();
  }

  void step() {
    sim::Host& host = rig_.host;
    rig_.einfo_set = data_.ConsumeBool();
    const int32_t block = data_.ConsumeIntegralInRange<int32_t>(-2, 40);
    switch (data_.ConsumeIntegralInRange(0, 8)) {
      case 0: return erase(block);
      case 1: return program(block);
      case 2: rig_.host.blockCrc(bank(), block, rig_.einfo_set); return;
      case 3:
        host.programDirect(bank(), block, data_.ConsumeBytes<uint8_t>(kMaxText), data_.ConsumeIntegral<uint32_t>(),
                           rig_.einfo_set);
        return;
      case 4:
        host.connection().call(data_.PickValueInArray(kRequests), data_.ConsumeRandomLengthString(kMaxText));
        return;
      case 5:
        link().write(host.connection().id(), data_.ConsumeRandomLengthString(kMaxText));
        link().wake(host.connection().id());
        return;
      case 6: host.inject(data_.PickValueInArray(kFaults), data_.ConsumeIntegralInRange<size_t>(1, 64)); return;
      case 7:
        if (!host.banks.empty()) rig_.select(data_.ConsumeIntegralInRange<size_t>(0, host.banks.size() - 1));
        return;
      default: host.reconnect(); return;
    }
  }

  // Like the rig's own erase, but gives up after a number of polls.
  void erase(int32_t block) {
    if (rig_.host.startBlockErase(bank(), block, rig_.einfo_set).id != 0) return;
    for (int32_t poll = 0; poll < kMaxPolls; ++poll, rig_.host.advanceClock(1)) {
      const sim::Result<bool> polled = rig_.host.blockEraseDone(bank(), block, rig_.einfo_set);
      if (polled.value || polled.id != 0) return;
    }
  }

  // One piece through the target's RAM, placed where the library says that its agent ends.
  void program(int32_t block) {
    const std::vector<uint8_t> piece = data_.ConsumeBytes<uint8_t>(data_.ConsumeIntegralInRange<size_t>(0, 1024));
    const uint64_t buffer = rig_.host.settings.agent_address + rig_.host.getAgentSize(bank());
    for (size_t i = 0; i < piece.size(); ++i) rig_.board.write(buffer + i, 8, piece[i]);
    const uint64_t flash = bank().block(block).address + data_.ConsumeIntegralInRange<uint32_t>(0, 4096);
    rig_.host.copyToFlash(bank(), block, buffer, buffer + piece.size(), flash, rig_.einfo_set);
  }

  FuzzedDataProvider& data_;
  sim::Rig rig_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  Session(data, *sim::find_device(data.PickValueInArray(kParts))).run();
  // The link records a breach of the buffer contract rather than reporting it, and a link that has failed would leave
  // every later input without a connection.
  if (!link().failure().empty()) {
    std::fprintf(stderr, "The library broke the buffer contract: %s\n", link().failure().c_str());
    std::abort();
  }
  return 0;
}
