// Fails the first request of an operation, then the second, and so on to its end.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "sim/rig/crc32.h"
#include "tests/services/flash/stm32/scenario.h"

namespace {

constexpr int32_t kBlock = 1;
constexpr size_t kProgrammedBytes = 128;

struct Memory {
  const char* name = "";
  const char* part = "";
  bool eeprom = false;
  bool write_protected = false;
};

// One chip of each controller variant, with both sector sizes of variant 5, and EEPROM.
constexpr Memory kMemories[] = {{"Pages", kF0},
                                {"Sectors", kF4},
                                {"DoubleWords", kL4},
                                {"HalfPages", kL0},
                                {"Eeprom", kL0, true},
                                {"QuadWords", kH7SmallSectors},
                                {"FlashWords", kH7LargeSectors},
                                {.name = "ProtectedQuadWords", .part = kH7SmallSectors, .write_protected = true}};

struct Attempt {
  bool reported_success = false;
  bool right = false;
};

struct Operation {
  const char* name = "";
  void (*prepare)(CheckedRig&) = nullptr;
  Attempt (*attempt)(CheckedRig&) = nullptr;
  bool changes_block = false;
};

Attempt erase(CheckedRig& rig) {
  const bool success = rig.erase(kBlock).id == 0;
  return {success, rig.holds(kBlock, Bytes(rig.cells(kBlock).size(), rig.board.device().erased_value))};
}

Attempt program(CheckedRig& rig) {
  const Bytes data = random_bytes(kProgrammedBytes);
  const bool success = rig.program(kBlock, data).id == 0;
  return {success, rig.holds(kBlock, data)};
}

Attempt checksum(CheckedRig& rig) {
  const sim::Result<uint64_t> crc = rig.crc(kBlock);
  return {crc.id == 0, crc.value == sim::crc32(rig.cells(kBlock))};
}

constexpr Operation kOperations[] = {{"Erase", [](CheckedRig&) {}, erase, true},
                                     {"Program", [](CheckedRig& rig) { rig.wipe(kBlock); }, program, true},
                                     {"Checksum", [](CheckedRig&) {}, checksum, false}};

// Where each controller variant shows that it is busy, by variant: its status register, and on variant 5 the option
// status as well.
struct BusyRegisters {
  uint32_t status = 0;
  std::optional<uint32_t> option_status;
};
constexpr BusyRegisters kBusyRegisters[] = {{},
                                            {.status = 0x0C},
                                            {.status = 0x0C},
                                            {.status = 0x10},
                                            {.status = 0x18},
                                            {.status = 0x10, .option_status = 0x1C}};

// The board's time passes with the reads of those registers.
void let_the_controller_finish(CheckedRig& rig) {
  const uint32_t registers = rig.board.device().banks[0].registers;
  const BusyRegisters& busy = kBusyRegisters[rig.board.device().variant];
  for (int poll = 0; poll < 8; ++poll) {
    rig.board.read(registers + busy.status, 32);
    if (busy.option_status) rig.board.read(registers + *busy.option_status, 32);
  }
}

// The flash-word controller's erase ends with a write of 0 to the control register, which leaves erase mode, and the
// driver does not look at the lock first. When the start failed before the unlock was done, a host that did not ask
// hears nothing of it and polls on, and that one write reaches the locked register, which ignores it. Only this write
// of 0 as the last request of an erase is harmless; any other write to a locked register is a fault.
constexpr int kFlashWordVariant = 5;
constexpr uint32_t kFlashWordControl = 0x0C;
constexpr char kLockedControlWriteOfZero[] = "a write to the locked control register: 0x00000000";

void excuse_unheard_end_of_erase(CheckedRig& rig, const Operation& operation, bool einfo_set) {
  const sim::Device& device = rig.board.device();
  std::vector<std::string>& violations = rig.board.violations();
  if (einfo_set || operation.attempt != erase || device.variant != kFlashWordVariant || violations.empty() ||
      violations.back() != kLockedControlWriteOfZero) {
    return;
  }
  const sim::Request& last = rig.host.transcript.back();
  if (last.name == "target_write" && last.fields["data"].number == 0 &&
      last.fields["address"].address() == device.banks[0].registers + kFlashWordControl) {
    violations.pop_back();
  }
}

// False once the operation has fewer than n requests. A request that carries no error information cannot be failed
// with an error reply; the operation must then succeed as though nothing had struck.
bool strike(const Memory& memory, const Operation& operation, sim::Fault fault, bool einfo_set, size_t n) {
  SCOPED_TRACE(testing::Message() << "request " << n << (fault == sim::Fault::cut ? " cut" : " failed")
                                  << ", einfo_set " << einfo_set);
  CheckedRig rig(in_process_link(), memory.part);
  if (memory.eeprom) select_eeprom(rig);
  if (memory.write_protected) rig.board.protect(rig.bank().block(kBlock).address);
  rig.bank().unlock_blocks = true;
  rig.einfo_set = einfo_set;
  operation.prepare(rig);

  rig.host.inject(fault, n);
  const Attempt first = operation.attempt(rig);
  rig.host.inject(sim::Fault::none);
  const bool reached = rig.host.transcript.size() >= n;
  const bool struck = reached && rig.host.transcript[n - 1].fault != sim::Fault::none;
  if (!struck) {
    EXPECT_TRUE(first.reported_success && first.right) << "nothing struck";
  } else if (einfo_set && first.reported_success) {
    EXPECT_TRUE(first.right) << "a failure called a success";
  }

  excuse_unheard_end_of_erase(rig, operation, einfo_set);

  EXPECT_TRUE(fault == sim::Fault::cut || rig.host.connected()) << "an error reply ended the connection";
  if (rig.host.connected()) {
    EXPECT_EQ(rig.board.breakpointCount(), 0U);
    let_the_controller_finish(rig);
    operation.prepare(rig);
    rig.einfo_set = true;
    const Attempt retry = operation.attempt(rig);
    EXPECT_TRUE(retry.reported_success && retry.right) << "the retry";
  }
  if (operation.changes_block) rig.acceptContents(kBlock);
  return reached;
}

class FaultSweep : public testing::TestWithParam<std::tuple<Memory, Operation>> {};

TEST_P(FaultSweep, NothingElseChangesNoFailureIsCalledASuccessAndARetryWorks) {
  const auto& [memory, operation] = GetParam();
  for (const sim::Fault fault : {sim::Fault::error_reply, sim::Fault::cut}) {
    for (const bool einfo_set : {true, false}) {
      size_t n = 1;
      while (strike(memory, operation, fault, einfo_set, n) && !HasFailure()) ++n;
      ASSERT_GT(n, 4U);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, FaultSweep, testing::Combine(testing::ValuesIn(kMemories), testing::ValuesIn(kOperations)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) + std::get<1>(test.param).name;
                         });

}  // namespace
