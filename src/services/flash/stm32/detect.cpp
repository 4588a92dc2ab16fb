#include <algorithm>
#include <array>
#include <optional>

#include "services/flash/driver_callbacks.h"
#include "services/flash/stm32/arch_info.h"
#include "services/flash/stm32/controllers.h"
#include "services/flash/stm32/driver.h"
#include "shared/indgen/strings.h"

namespace {

struct Core {
  const char* token = nullptr;
  int32_t core_class = 0;
};

constexpr char kArmToken[] = ",maj00000018";
constexpr std::array<Core, 5> kCores = {
    {{",min00000025", 3}, {",min00000036", 4}, {",min00000044", 4}, {",min00000031", 0}, {",min0000004c", 7}}};

// Where a line of chips has its id register, and the controller to assume until the chip database knows better.
struct Line {
  uint32_t id_register = 0;
  Variant variant = kPageVariant;
  uint32_t reg_base = 0;
};

constexpr Line kM0Line{0x40015800, kPageVariant, 0x40022000};
constexpr Line kM3Line{0xE0042000, kPageVariant, 0x40022000};
constexpr Line kM4AndM7Line{0xE0042000, kPageVariant, 0x40023C00};
constexpr Line kH7Line{0x5C001000, kFlashWordVariant, 0x52002000};

constexpr uint32_t kDevIdMask = 0xFFF;
constexpr uint32_t kSecondMegabyte = 0x08100000;
constexpr int32_t kEraseTimeoutSeconds = 50;

constexpr bool is_stm32(int32_t dev_id) { return dev_id >= 0x400 && dev_id <= 0x4FF; }

std::optional<int32_t> find_core_class(uint64_t ti) {
  std::array<char, 256> cpu{};
  get_cpu_string(ti, cpu.data(), cpu.size());
  if (!gen_strstr(cpu.data(), kArmToken)) return std::nullopt;
  const auto* core =
      std::ranges::find_if(kCores, [&](const Core& c) { return gen_strstr(cpu.data(), c.token) != nullptr; });
  return core == kCores.end() ? std::nullopt : std::optional(core->core_class);
}

// Detection guesses at addresses, so a read that fails is no error.
uint32_t probe(uint64_t ti, uint32_t address) { return static_cast<uint32_t>(target_read(ti, address, 32, nullptr)); }

bool is_readable(uint64_t ti, uint32_t address) {
  FlashError err;
  target_read(ti, address, 32, &err);
  return err.code == 0;
}

}  // namespace

bool stm32_detect(uint32_t base, uint64_t bi, bool* algorithms_selected, bool* geometry_selected) {
  const uint64_t ti = get_ti(bi);
  const std::optional<int32_t> core_class = find_core_class(ti);
  if (!core_class || !is_flash_address(base)) return false;

  const bool may_be_h7 = *core_class >= 4;
  Line line = may_be_h7 ? kM4AndM7Line : *core_class == 0 ? kM0Line : kM3Line;
  uint32_t id = probe(ti, line.id_register);
  if (id == 0 && may_be_h7) {
    line = kH7Line;
    id = probe(ti, line.id_register);
  }
  const auto dev_id = static_cast<int32_t>(id & kDevIdMask);
  if (!is_stm32(dev_id)) return false;

  const STM32ArchInfo previous = load_arch_info(bi);
  const uint32_t options = probe(ti, line.reg_base + sector_controller::kOptcr);
  store_arch_info(bi, {.core_class = *core_class,
                       .variant = line.variant,
                       .dev_id = dev_id,
                       .reg_base = line.reg_base,
                       .bank_base = base,
                       .size_2m = is_readable(ti, kSecondMegabyte),
                       .db1m = (options & sector_controller::kDb1m) != 0,
                       .ndbank = (options & sector_controller::kNdbank) != 0,
                       .unused = previous.unused});
  set_device_ports(bi, 0, 0);
  set_block_erase_timeout_s(bi, kEraseTimeoutSeconds);

  *geometry_selected = false;
  *algorithms_selected = true;
  return true;
}
