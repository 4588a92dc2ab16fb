#include "bench/board_counts.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "sim/host/in_process_link.h"
#include "sim/rig/rig.h"

namespace {

constexpr int32_t kBlock = 1;

constexpr struct {
  const char* part;
  const char* agent;
} kRows[] = {{"STM32F101C8", "half-word"},   {"STM32F407VG", "half-word, breakpoint"},
             {"STM32L431CB", "double-word"}, {"STM32L100RC", "half-page"},
             {"STM32H7B0AB", "quad-word"},   {"STM32H723VG", "flash-word"}};

struct Cost {
  size_t requests = 0;
  uint64_t instructions = 0;
  bool succeeded = false;
};

Cost measure(sim::Rig& rig, auto operation) {
  rig.host.transcript.clear();
  const uint64_t before = rig.board.instructionCount();
  const bool succeeded = operation().id == 0;
  return {rig.host.transcript.size(), rig.board.instructionCount() - before, succeeded};
}

}  // namespace

bool print_board_counts() {
  sim::InProcessLink link({initializeService, negotiate, driveIdle, shutdownService});
  std::printf("\nOne block of an unlocked controller that is never busy\n");
  std::printf("%-45s%24s%26s\n", "", "requests to the host", "instructions a byte");
  std::printf("%-13s%-24s%8s%8s%8s%8s%17s%9s\n", "part", "programming agent", "bytes", "erase", "program", "CRC",
              "program", "CRC");

  for (const auto& row : kRows) {
    sim::Rig rig(link, *sim::find_device(row.part));
    rig.board.conditions().erase_polls = rig.board.conditions().program_polls = 0;
    if (!rig.identify() || rig.erase(0).id != 0) return false;
    const std::vector<uint8_t> data(rig.cells(kBlock).size(), 0x5A);

    const Cost erase = measure(rig, [&] { return rig.erase(kBlock); });
    const Cost program = measure(rig, [&] { return rig.program(kBlock, data); });
    const Cost crc = measure(rig, [&] { return rig.crc(kBlock); });
    if (!erase.succeeded || !program.succeeded || !crc.succeeded) return false;

    const auto per_byte = [&](const Cost& cost) { return static_cast<double>(cost.instructions) / data.size(); };
    std::printf("%-13s%-24s%8zu%8zu%8zu%8zu%17.2f", row.part, row.agent, data.size(), erase.requests, program.requests,
                crc.requests, per_byte(program));
    crc.instructions > 0 ? std::printf("%9.2f\n", per_byte(crc)) : std::printf("%9s\n", "by host");
  }
  return true;
}
