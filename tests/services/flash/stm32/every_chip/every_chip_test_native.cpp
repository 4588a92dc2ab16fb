// Every device id and layout, with the shipped chip database, through the DLL and in this process.
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "sim/rig/crc32.h"
#include "sim/rig/user_directory.h"
#include "tests/services/flash/stm32/scenario.h"
#include "tests/support/child_process.h"

namespace {

// The first and last block of each run of equal sizes, consecutive addresses and consecutive numbers.
std::vector<sim::DeviceBlock> ends_of_runs(const std::vector<sim::DeviceBlock>& blocks) {
  const auto continues = [&](size_t i) {
    if (i == 0 || i == blocks.size()) return false;
    const sim::DeviceBlock& before = blocks[i - 1];
    return blocks[i].size == before.size && blocks[i].address == before.address + before.size &&
           blocks[i].number == before.number + 1;
  };
  std::vector<sim::DeviceBlock> ends;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!continues(i) || !continues(i + 1)) ends.push_back(blocks[i]);
  }
  return ends;
}

void rewrite_block(CheckedRig& rig, const sim::DeviceBlock& block) {
  SCOPED_TRACE(testing::Message() << "block at 0x" << std::hex << block.address);
  const sim::HostBlock known = rig.bank().block(block.number);
  ASSERT_TRUE(known.valid && known.address == block.address && known.size == block.size);

  EXPECT_EQ(rig.erase(block.number), kSuccess);
  rig.expectErased(block.number);
  rig.checkCells();

  const Bytes data = random_bytes(block.size);
  EXPECT_EQ(rig.program(block.number, data), kSuccess);
  rig.expectData(block.number, data);

  const sim::Result<uint64_t> crc = rig.crc(block.number);
  EXPECT_EQ(crc, kSuccess);
  EXPECT_EQ(crc.value, sim::crc32(data));
}

// The library reads its chip database once, so each user directory needs a copy of the library of its own: a relay
// of its own, or a process of its own.
void with_fresh_library(bool dll, const std::function<void(sim::Link&)>& body) {
  if (dll) {
    sim::DllLink link;
    return body(link);
  }
  run_in_child([&] {
    sim::InProcessLink link({initializeService, negotiate, driveIdle, shutdownService});
    body(link);
  });
}

SCENARIO_SUITE(EveryChip);

TEST_P(EveryChip, IsDetectedErasedProgrammedAndChecksummedWithNothingElseChanged) {
  std::set<std::string_view> entries;
  std::set<uint32_t> ids;
  for (const sim::Device& device : sim::all_devices()) {
    entries.insert(sim::entry_to_name(device));
    ids.insert(device.id);
  }
  EXPECT_EQ(ids.size(), 53U);

  for (const std::string_view entry : entries) {
    with_fresh_library(GetParam(), [entry](sim::Link& link) {
      const sim::UserDirectory user_directory(entry);
      for (const sim::Device& device : sim::all_devices()) {
        if (sim::entry_to_name(device) != entry) continue;
        CheckedRig rig(link, device.name, user_directory.path());
        for (size_t bank = 0; bank < rig.host.banks.size(); ++bank) {
          rig.select(bank);
          for (const sim::DeviceBlock& block : ends_of_runs(device.banks[bank].blocks)) rewrite_block(rig, block);
        }
      }
    });
  }
}

}  // namespace
