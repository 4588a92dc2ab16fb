/*
 * Puts questions to the service that need little or no flash work, and checks its fixed answers,
 * its refusals, and what it does when requests nest or a bank has no record. Each case builds a
 * CheckedRig on the link that the suite's parameter picks. The nesting case holds two rigs on one
 * link to show that their connections stay apart.
 */
#include <gtest/gtest.h>

#include "tests/services/flash/stm32/scenario.h"

namespace {

SCENARIO_SUITE(Service);

TEST_P(Service, DescribesItself) {
  CheckedRig rig(link(), kF4);
  EXPECT_EQ(rig.host.getDetectRank(), 40);
  EXPECT_EQ(rig.host.getFlashType(rig.bank()), 2);
  EXPECT_TRUE(rig.host.asynchronousErase(rig.bank()));
  EXPECT_TRUE(rig.host.driverValid(rig.bank()).valid);
  EXPECT_EQ(rig.host.getAgentSize(rig.bank()), 62);

  CheckedRig h7(link(), kH7SmallSectors);
  EXPECT_EQ(h7.host.getAgentSize(h7.bank()), 122);
}

TEST_P(Service, RefusesWhatItDoesNotImplement) {
  CheckedRig rig(link(), kF0);
  sim::Host& host = rig.host;
  const auto refusal = [](const std::string& name) { return sim::Outcome{5, "Unimplemented driver function " + name}; };
  EXPECT_EQ(host.verify(rig.bank(), 0, {}), refusal("verify"));
  EXPECT_EQ(host.reset(rig.bank(), 0), refusal("reset"));
  EXPECT_EQ(host.driverVersion(rig.bank(), 16), refusal("version"));
  EXPECT_EQ(host.blankMap(rig.bank(), 0, 8, 8), refusal("blank_map"));

  // When the host does not ask for error information, this refusal is silent and the outcome is
  // empty.
  EXPECT_EQ(host.verify(rig.bank(), 0, {}, false), sim::Outcome{});
  EXPECT_EQ(host.readArray(rig.bank(), 0x08000000, 4, false), refusal("read array")) << "even unasked";
}

TEST_P(Service, ARequestNestedOnAnotherConnectionLeavesTheOuterOneItsHost) {
  CheckedRig outer(link(), kF0);
  CheckedRig inner(link(), kH7SmallSectors);
  outer.host.on_request = [&](const sim::Request&) {
    EXPECT_EQ(inner.host.getAgentSize(inner.bank()), 122);
    return std::nullopt;
  };
  // A failure would not be reported now, so expectErased is the proof that the outer erase went on
  // working on its own chip.
  outer.einfo_set = false;
  EXPECT_EQ(outer.erase(2), sim::Outcome{});
  outer.expectErased(2);
}

TEST_P(Service, ABankThatWasNeverDetectedIsLeftAlone) {
  // Detection also gives the bank its blocks; a host may have kept them.
  for (const bool has_blocks : {true, false}) {
    SCOPED_TRACE(has_blocks ? "with blocks" : "without blocks");
    CheckedRig rig(link(), kF0);
    rig.bank().arch_info.clear();
    if (!has_blocks) rig.bank().regions.clear();
    const sim::Outcome unsupported{5, "STM32 variant not supported"};
    EXPECT_EQ(rig.erase(0), unsupported);
    EXPECT_EQ(rig.program(0, random_bytes(8)), unsupported);
    EXPECT_EQ(rig.host.blockEraseDone(rig.bank(), 0), unsupported);
    EXPECT_EQ(rig.host.count("target_write"), 0U);
  }
}

}  // namespace
