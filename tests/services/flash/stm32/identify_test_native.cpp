// Detection and the look-up in the chip database.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/services/flash/stm32/scenario.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

using Words = std::vector<uint32_t>;
using Regions = std::vector<sim::Region>;

// A target that has a name and a few readable words.
class Nameplate final : public sim::Target {
 public:
  Nameplate(std::string cpu, std::map<uint64_t, uint64_t> words) : cpu_(std::move(cpu)), words_(std::move(words)) {}

  std::string cpuString() const override { return cpu_; }
  bool bigEndian() const override { return false; }
  std::optional<uint64_t> read(uint64_t address, int) override {
    // The width is ignored and an unlisted address fails to read, so a test makes a register
    // unreadable by leaving it out of the map.
    return words_.contains(address) ? std::optional(words_.at(address)) : std::nullopt;
  }
  bool write(uint64_t, int, uint64_t) override { return false; }
  std::optional<uint64_t> readRegister(std::string_view) override { return std::nullopt; }
  bool writeRegister(std::string_view, uint64_t) override { return false; }
  std::optional<int> setBreakpoint(uint64_t, int) override { return std::nullopt; }
  bool clearBreakpoint(int) override { return false; }
  sim::RunResult run(uint64_t) override { return sim::RunResult::faulted; }

 private:
  std::string cpu_;
  std::map<uint64_t, uint64_t> words_;
};

// Takes two hexadecimal digits and uses them twice: arm("25") gives
// id1825,maj00000018,min00000025.
std::string arm(const std::string& minor) { return "id18" + minor + ",maj00000018,min000000" + minor; }

SCENARIO_SUITE(Detect);

TEST_P(Detect, GoesByTheCpuStringTheBaseAndTheIdRegister) {
  // Word 2 of a record is the id without its upper bits: 0x20036413 gives 0x413. In the fourth
  // case the first id register reads 0, so the id comes from 0x5C001000; the seventh shows that
  // min 31 gets no such second try. The sixth has two min fields and expects 3 in word 0, as for
  // 25, and not 4, as for 36, so the last one counts.
  const struct {
    std::string cpu;
    std::map<uint64_t, uint64_t> words;
    uint32_t base;
    Words record;  // Its first seven words; empty when the bank is not detected.
  } cases[] = {
      {arm("25"), {{0xE0042000, 0x20036413}}, 0x08000000, {3, 1, 0x413, 0x40022000, 0x08000000, 0, 0}},
      {arm("44"),
       {{0xE0042000, 0x419}, {0x40023C14, 1U << 30}, {0x08100000, 0}},
       0x08000000,
       {4, 1, 0x419, 0x40023C00, 0x08000000, 0, 0x0101}},
      {arm("4c"),
       {{0xE0042000, 0x451}, {0x40023C14, 1U << 29}},
       0x0FFFFFFF,
       {7, 1, 0x451, 0x40023C00, 0x0FFFFFFF, 0, 0x10000}},
      {arm("36"), {{0xE0042000, 0}, {0x5C001000, 0x450}}, 0x08000000, {4, 5, 0x450, 0x52002000, 0x08000000, 0, 0}},
      {arm("31"), {{0x40015800, 0x440}}, 0x08000000, {0, 1, 0x440, 0x40022000, 0x08000000, 0, 0}},
      {arm("36") + ",min00000025", {{0xE0042000, 0x410}}, 0x08000000, {3, 1, 0x410, 0x40022000, 0x08000000, 0, 0}},
      {arm("31"), {{0x40015800, 0}, {0x5C001000, 0x450}}, 0x08000000, {}},
      {arm("43"), {{0x40015800, 0x440}}, 0x08000000, {}},
      {"id1925,maj00000019,min00000025", {{0xE0042000, 0x413}}, 0x08000000, {}},
      {arm("25"), {{0xE0042000, 0x413}}, 0x20000000, {}},
      {arm("25"), {{0xE0042000, 0x500}}, 0x08000000, {}},
  };
  const Words stale(32, 0xA5A5A5A5);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.cpu);
    Nameplate target(test.cpu, test.words);
    sim::Host host(link(), target);
    sim::HostBank& bank = host.addBank(test.base);
    // A filler that differs from 0 shows which words detection wrote and which it left alone.
    bank.arch_info = stale;
    const bool detected = !test.record.empty();

    EXPECT_EQ(host.detect(bank), (sim::Selection{detected, detected, false}));
    // A detected bank has its seven words, then eight zeros up to 15, and the filler in the last
    // 17. An undetected one must keep the filler in all 32, so a failed detection writes nothing
    // to the record.
    Words expected = test.record;
    if (detected) expected.resize(15);  // No block is marked erased.
    expected.resize(32, stale[0]);
    EXPECT_EQ(bank.arch_info, expected);
    EXPECT_EQ(bank.erase_timeout_s, detected ? 50 : 0);
    EXPECT_EQ(bank.device_width == 0 && bank.chip_width == 0, detected);
  }
}

// A host with a detected id 0x413, and chip files of the test's own. The library reads those once per process.
struct LookUp {
  void writeChips(const std::string& directory, const std::string& entries) {
    files.write(directory + "/flash/flash_chips_stm32.odb", "stm32_chips {\n" + entries + "\n}\n");
  }

  // Detects again on each call and drops the regions and messages of the call before. The look-up
  // must select the algorithms even when it finds no geometry, so only the geometry flag is left
  // to return.
  bool findsGeometry() {
    bank.regions.clear();
    host.printed.clear();
    EXPECT_TRUE(host.detect(bank).detected);
    const sim::Selection selection = host.findChipInDb(bank);
    EXPECT_TRUE(!selection.detected && selection.algorithms_selected);
    return selection.geometry_selected;
  }

  // The order of these members matters: host is built from files and target, and bank lives in
  // host.
  ScratchDirectory files;
  Nameplate target{arm("36"), {{0xE0042000, 0x413}}};
  sim::Host host{
      in_process_link(),
      target,
      {.user_dir = files.path("user"), .site_dir = files.path("site"), .site_default_dir = files.path("default")}};
  sim::HostBank& bank = host.addBank(0x08000000);
};

// The first three entries fail on the id, the bank base and ndbank, so f4 is the match. The file
// in default adds to f4 rather than replacing it: its variant 2 overrides 3, while the regions
// still come from the user file. The entry late also has the right id, but comes after f4 and is
// not taken.
TEST_IN_CHILD(ChipDatabase, TheFirstMatchingEntryGivesControllerAndRegions) {
  LookUp look_up;
  look_up.writeChips("user", R"(
    other_id   { dev_id = 0x414; variant = 1; reg_base = 1 }
    other_bank { dev_id = 0x413; variant = 1; reg_base = 1; bank_base = 0x08100000 }
    other_bits { dev_id = 0x413; variant = 1; reg_base = 1; ndbank = true }
    f4 { dev_id = 0x413; variant = 3; reg_base = 0x40023C00; db1m = false; cpu_name = "%s F4"
         geometry { { count = 4; size = "16KB" } { count = 1; size = 65536; page_bytes = 8 }
                    { count = 2; size = "0x20000"; address = 0x08020000 }
                    { count = 1; size = "1MB"; address = 0x08100000; valid = false } } })");
  look_up.writeChips("default", "late { dev_id = 0x413; variant = 5; reg_base = 1 }\n f4 { variant = 2 }");

  EXPECT_TRUE(look_up.findsGeometry());
  // The percent sign comes from cpu_name and must be printed as it stands, not taken as a format.
  EXPECT_EQ(look_up.host.printed, (std::vector<sim::Printed>{{0, "Detected %s F4 Flash Module\n"}}));
  EXPECT_EQ(look_up.bank.arch_info.at(1), 2U) << "the file read last wins";
  // Four blocks of 0x4000 end at 0x10000, and the next one ends at 0x20000. An entry with an
  // address gets an invalid block in front that fills the gap and takes a number: block 5 has size
  // 0, since there is no gap, and block 8 covers 0x60000 to 0x100000, which is 0xA0000.
  EXPECT_EQ(look_up.bank.regions, (Regions{{0, 0, 4, 0x4000, true},
                                           {0x10000, 4, 1, 0x10000, true, 8},
                                           {0x20000, 5, 1, 0, false},
                                           {0x20000, 6, 2, 0x20000, true},
                                           {0x60000, 8, 1, 0xA0000, false},
                                           {0x100000, 9, 1, 0x100000, false}}));

  look_up.writeChips("user", "");
  EXPECT_TRUE(look_up.findsGeometry()) << "the files are not read again";
}

TEST_IN_CHILD(ChipDatabase, ARunOutOfOrderDeselectsTheGeometry) {
  LookUp look_up;
  look_up.writeChips("site", R"(f4 { dev_id = 0x413; variant = 2; reg_base = 1
    geometry { a { count = 2; size = 16 } b { count = 1; size = 16; address = 0x08000020 } } })");
  EXPECT_TRUE(look_up.findsGeometry());

  // With one chip, a ends at offset 2 * 16 = 0x20, just where b starts. Doubled, it ends at 0x40,
  // past the start of b, so b is refused.
  look_up.bank.chip_bits = 16;  // Two chips side by side double the blocks.
  CapturedMessages messages;
  EXPECT_FALSE(look_up.findsGeometry());
  EXPECT_TRUE(
      messages.take().ends_with(":stm32_chips.f4.geometry.b\": cannot process geometry entries out of order\n"));
}

TEST_IN_CHILD(ChipDatabase, AnEntryWithoutItsPageSizeSelectsNothing) {
  LookUp look_up;
  look_up.writeChips("user",
                     "l1 { dev_id = 0x413; variant = 4; reg_base = 1; geometry { { count = 1; size = 256 } } }");
  EXPECT_FALSE(look_up.findsGeometry());
  EXPECT_EQ(look_up.host.printed,
            (std::vector<sim::Printed>{{0, "Error: Chip definition (null) page_bytes invalid\n", true}}));
  // Not the 1 of the entry's reg_base: a refused entry leaves this word as it was.
  EXPECT_EQ(look_up.bank.arch_info.at(3), 0x40023C00U);
}

TEST_IN_CHILD(ChipDatabase, AMissingDatabaseIsReported) {
  LookUp look_up;
  EXPECT_FALSE(look_up.findsGeometry());
  EXPECT_EQ(look_up.host.printed,
            (std::vector<sim::Printed>{{0, "Warning: No chip definitions found for STM32 flash\n", true}}));
}

}  // namespace
