/*
 * Maps certain devices to the chip database entry that their user must name, and builds a
 * temporary directory with a chip file naming it. The result of entry_to_name can go straight to
 * UserDirectory, since both take an empty string to mean that no entry is needed. The directory
 * exists as long as its object does.
 */
#include "sim/rig/user_directory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sim {
namespace {

constexpr struct Choice {
  std::string_view device;
  std::string_view entry;
} kChoices[] = {
    {"STM32L475RC", "stm32l47x_256k_dual_bank"},      {"STM32L471QE", "stm32l47x_512k_dual_bank"},
    {"STM32L496AE", "stm32l49x_512k_dual_bank"},      {"STM32L4P5AE", "stm32l4p5_512k_dual_bank"},
    {"STM32L4P5AE:DB1M=0", "stm32l4p5_single_bank"},  {"STM32L4P5AG:DBANK=0", "stm32l4p5_single_bank"},
    {"STM32L4R5AG:DB1M=0", "stm32l4rx_single_bank"},  {"STM32L4R5AI:DBANK=0", "stm32l4rx_single_bank"},
    {"STM32G473CB:DBANK=0", "stm32g47x_single_bank"}, {"STM32G471CC:DBANK=0", "stm32g47x_single_bank"},
    {"STM32G471CE:DBANK=0", "stm32g47x_single_bank"},
};

}  // namespace

std::string_view entry_to_name(const Device& device) {
  // The whole name must match, options included: "STM32L4P5AE" and "STM32L4P5AE:DB1M=0" have
  // different entries.
  const Choice* choice = std::ranges::find(kChoices, device.name, &Choice::device);
  return choice == std::end(kChoices) ? "" : choice->entry;
}

UserDirectory::UserDirectory(std::string_view entry)
    : path_(std::filesystem::temp_directory_path() / "stm32_user_XXXXXX") {
  // mkdtemp replaces the six X's in place, so path_ then holds the real name.
  if (!mkdtemp(path_.data())) std::abort();
  if (entry.empty()) return;
  std::filesystem::create_directory(path_ + "/flash");
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // constructor returns.
  std::ofstream(path_ + "/flash/flash_chips_stm32.odb") << "stm32_chips { " << entry << " { } }\n";
}

UserDirectory::~UserDirectory() { std::filesystem::remove_all(path_); }

}  // namespace sim
