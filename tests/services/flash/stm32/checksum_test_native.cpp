/*
 * Asks for block checksums on simulated chips and bare processors and compares them with a known
 * value or the simulator's own CRC-32. A checksum is made either by reading the block through the
 * host or by running an agent on the target, and the host's record of requests shows which way was
 * taken. Further tests make single requests or cells fail and check the processor state or the
 * message that results.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/processors/bare_target.h"
#include "sim/rig/crc32.h"
#include "tests/services/flash/stm32/scenario.h"

namespace {

// Replaces the whole geometry by a single block 0, so that its size sets exactly how many bytes
// are summed.
void make_one_block(sim::HostBank& bank, uint32_t size) {
  bank.regions = {{.block_count = 1, .block_size = size, .valid = true}};
}

SCENARIO_SUITE(Checksum);

TEST_P(Checksum, IsTheStandardCrc32) {
  CheckedRig rig(link(), kF0);
  const std::string text = "test string\n";
  make_one_block(rig.bank(), text.size());
  std::ranges::copy(text, rig.cells(0).begin());
  // The cells were changed behind the library's back, so without this the rig's closing check
  // would report them.
  rig.acceptContents(0);
  EXPECT_EQ(rig.crc(0).value, 0x3472F499U);
}

TEST_P(Checksum, UsesTheAgentOnlyWhereItPaysAndCanRun) {
  const struct {
    const char* part;
    uint32_t size;
    int32_t ram_bytes;
    bool refuse_breakpoints;
    // The first three rows mark the limits: 2048 bytes are read but 2052 go to the agent, and 1064
    // bytes of RAM suffice while 1063 do not. A length of 2051, not a multiple of four, and
    // refused breakpoints also lead to reading, and the 20000 bytes on kL4 take three reads.
    size_t reads;  // 0 stands for the agent.
  } cases[] = {{kF4, 2048, 4096, false, 1}, {kF4, 2052, 1064, false, 0}, {kF4, 2052, 1063, false, 1},
               {kF4, 2051, 4096, false, 1}, {kF4, 2052, 4096, true, 1},  {kL4, 20000, 4096, false, 3}};
  for (const auto& test : cases) {
    CheckedRig rig(link(), test.part);
    make_one_block(rig.bank(), test.size);
    rig.host.settings.agent_ram_bytes = test.ram_bytes;
    rig.board.conditions().refuse_breakpoints = test.refuse_breakpoints;

    const sim::Result<uint64_t> crc = rig.crc(0);
    EXPECT_EQ(crc, kSuccess);
    EXPECT_EQ(crc.value, sim::crc32(rig.cells(0)));
    // The rig clears the transcript after identification, so these reads belong to the checksum
    // alone.
    EXPECT_EQ(rig.host.count("target_readarray8"), test.reads);
  }
}

TEST_P(Checksum, EveryFamilysAgentIsStartedAsItsProcessorNeeds) {
  using enum sim::Isa;
  const struct {
    sim::Isa isa;
    bool big_endian;
    const char* byte_bus_cpu;
  } cases[] = {{arm7, false},    {arm7, true},      {arm7, false, "id1821"}, {mips, false},
               {mips, true},     {powerpc, false},  {powerpc, true},         {coldfire, true},
               {aarch64, false}, {blackfin, false}, {blackfin, true}};
  for (const auto& test : cases) {
    sim::BareTarget target(test.isa, test.big_endian);
    if (test.byte_bus_cpu) target.setCpuString(test.byte_bus_cpu);
    SCOPED_TRACE(target.cpuString());
    // The byte-bus row gets an odd length, 2049, while the others get 2052, a multiple of four.
    // Both exceed 2048 bytes, and target_run below confirms that the agent ran once.
    const Bytes data = random_bytes(test.byte_bus_cpu ? 2049 : 2052);
    target.load(sim::kFlashBase, data);
    const auto cpsr = target.readRegister("CPSR");

    sim::Host host(link(), target);
    sim::HostBank& bank = host.addBank(sim::kFlashBase);
    bank.device_bits = 8;
    make_one_block(bank, data.size());
    const sim::Result<uint64_t> crc = host.blockCrc(bank, 0);
    EXPECT_EQ(crc, kSuccess);
    EXPECT_EQ(crc.value, sim::crc32(data));
    EXPECT_EQ(host.count("target_run"), 1U);
    EXPECT_EQ(target.readRegister("CPSR"), cpsr);
    EXPECT_TRUE(host.breakpoints.empty() && host.problems.empty());
  }
}

TEST(ChecksumFaults, TheProcessorsModeIsRestoredWhicheverRequestFails) {
  // Fails the nth request of a fresh run, for each n in turn. The bound starts at 1 and is raised
  // to the longest transcript so far, so a run cut short by its fault cannot end the loop early.
  for (size_t n = 1, requests = n; n <= requests; ++n) {
    sim::BareTarget target(sim::Isa::arm7, false);
    const auto cpsr = target.readRegister("CPSR");
    sim::Host host(in_process_link(), target);
    sim::HostBank& bank = host.addBank(sim::kFlashBase);
    make_one_block(bank, 4096);

    host.inject(sim::Fault::error_reply, n);
    host.blockCrc(bank, 0);
    requests = std::max(requests, host.transcript.size());
    const auto is_failed_restore = [&](const sim::Request& request) {
      return request.fault != sim::Fault::none && request.fields["regname"].text == "CPSR" &&
             !request.fields["einfo_set"].flag();
    };
    // If the write that puts CPSR back is itself the failed request, the old mode cannot be
    // expected.
    if (std::ranges::any_of(host.transcript, is_failed_restore)) continue;
    EXPECT_TRUE(target.readRegister("CPSR") == cpsr && host.breakpoints.empty()) << "request " << n;
  }
}

TEST_P(Checksum, CellsBeyondCorrectionAreExplained) {
  CheckedRig rig(link(), kH7SmallSectors);
  rig.board.conditions().unreadable = sim::kFlashBase + 100;
  EXPECT_EQ(
      rig.crc(0),
      (sim::Outcome{
          -1, "ECC double detection error. To recover, try erasing flash with\nProgram and Verify options disabled."}));
  // The rig's destructor demands an empty list, so violations from this deliberate bad read are
  // dropped first.
  rig.board.violations().clear();
}

}  // namespace
