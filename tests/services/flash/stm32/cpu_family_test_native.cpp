/*
 * Feeds processor names and register values to Cpu::of and checks the family and core it derives.
 * The lookup normally runs while a request is being served, so the test first captures the server
 * from a real request and installs it as the current one.
 */
#include <string>

#include <gtest/gtest.h>

#include "services/flash/agents/cpu_family.h"
#include "services/flash/driver_callbacks.h"
#include "shared/owners/scope_exit.h"
#include "sim/processors/bare_target.h"
#include "tests/services/flash/stm32/scenario.h"

namespace {

// The service's end of the host's connection, which shows while it serves a request.
FlashDriver_server_Impl* server_of(sim::Host& host) {
  FlashDriver_server_Impl* server = nullptr;
  // Serving getAgentSize makes the service send requests of its own, and this hook runs during
  // them, when the pointer is set. Returning nullopt leaves the answer to the host.
  ScopedValue watch(host.on_request, [&](const sim::Request&) {
    server = currentFlashDriverServer;
    return std::nullopt;
  });
  host.getAgentSize(host.addBank(sim::kFlashBase));
  return server;
}

TEST(CpuFamily, ComesFromTheIdOrTheNameAndSometimesARegister) {
  const struct {
    std::string cpu;
    int family, core;
    // Answered to any register read, and zero where a row omits it. For id1812, 0x50000 turns core
    // 5 into 6. The 57 spaces put ",min36" after the first 63 characters, and the result is that
    // of plain id1825.
    uint64_t register_value;
  } cases[] = {
      {"id0a26", 7, 13},
      {"id0a27", 0, 13},
      {"id0307", 9, 13},
      {"id0308", 3, 13},
      {"id1825", 4, 7},
      {"id1805", 9, 13},
      {"id1806", 4, 13},
      {"id1843", 4, 12},
      {"id1812", 4, 5},
      {"id1812", 4, 6, 0x50000},
      {"id10cc", 2, 13},
      {"id1048", 1, 2},
      {"id1048", 2, 2, 1},
      {"id991100", 6, 13},
      {"id2400", 5, 13},
      {"id3200", 8, 13},
      {"id0,majx,maj18,min25", 4, 7},
      {"id1825,min125", 4, 13},
      {"id1825" + std::string(57, ' ') + ",min36", 4, 7},
      {"Mips32r2", 0, 13},
      {"powerpc", 2, 13, 1},
      {"mcf5282", 3, 13},
      {"ARM7TDMI-S", 4, 0},
      {"ARM7TDMI", 4, 13},
      {"Thumb", 4, 13},
      {"idZ12", 9, 13},
      {"", 9, 13},
  };
  sim::BareTarget target(sim::Isa::mips, false);
  sim::Host host(in_process_link(), target);
  // Cpu::of is called here outside any request, so it would otherwise find no current server. The
  // former value returns when the test ends.
  ScopedValue current(currentFlashDriverServer, server_of(host));

  for (const auto& test : cases) {
    target.setCpuString(test.cpu);
    host.on_request = [&](const sim::Request& request) {
      return request.name == "target_regread" ? sim::Text(sim::TextWriter().wide("val", test.register_value).str())
                                              : std::nullopt;
    };
    const Cpu cpu = Cpu::of(sim::Debugger::kTargetHandle);
    EXPECT_EQ(std::pair(static_cast<int>(cpu.family), static_cast<int>(cpu.core)), std::pair(test.family, test.core))
        << test.cpu;
  }
}

}  // namespace
