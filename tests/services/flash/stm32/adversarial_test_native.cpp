// What a host may answer that no correct host would, and blocks that the controller must never be sent to.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/host/text.h"
#include "tests/services/flash/stm32/scenario.h"

namespace {

sim::TextWriter no_error() { return sim::TextWriter().number("id", 0).text("str", ""); }

SCENARIO_SUITE(Adversarial);

TEST_P(Adversarial, AFillerOrANumberPastTheBankIsErasedNowhere) {
  for (const char* part : kOneChipPerAgent) {
    CheckedRig rig(link(), part);
    // A filler of no size before the first block, as the chip database's `address` makes.
    std::vector<sim::Region>& regions = rig.bank().regions;
    for (sim::Region& region : regions) ++region.first_block;
    regions.insert(regions.begin(), sim::Region{.block_count = 1});
    const int32_t past_the_end = rig.bank().blockCount();

    for (const int32_t block : {0, past_the_end}) {
      EXPECT_EQ(rig.erase(block), (sim::Outcome{4, "Block " + std::to_string(block) + " is not a block of this bank"}));
    }
  }
}

TEST_P(Adversarial, ABlockReadBackOnlyInPartIsNoChecksum) {
  CheckedRig rig(link(), kF0);
  rig.host.on_request = [&](const sim::Request& request) -> sim::Text {
    if (request.name != "target_readarray8") return std::nullopt;
    const std::vector<uint8_t> half(request.fields["size"].integer() / 2, 0xFF);
    return sim::TextWriter().array("data", half).record("einfo", no_error()).str();
  };
  EXPECT_EQ(rig.crc(1), (sim::Outcome{-1, "The host sent too few bytes"}));
}

}  // namespace
