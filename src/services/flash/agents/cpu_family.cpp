#include "services/flash/agents/cpu_family.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "services/flash/driver_callbacks.h"
#include "shared/indgen/numbers.h"
#include "shared/indgen/strings.h"

namespace {

using enum CpuFamily;

// The minor numbers of one major number that stand for one kind of processor.
struct IdRule {
  uint32_t major = 0;
  std::initializer_list<uint32_t> minors;  // Empty for all that no earlier rule has taken.
  CpuFamily family = kUnknown;
  CpuCore core = CpuCore::kAny;
};

// Two cores share one minor number, and differ in the architecture field of their "ID" register.
constexpr CpuCore kSharedIdCore{5};
constexpr CpuCore kSharedIdCoreOfArchitecture5{6};

constexpr IdRule kIdRules[] = {
    {0x03, {0, 1, 2, 3, 4, 5, 6, 7}, kUnknown},
    {0x03, {}, kColdFire},
    {0x0A, {0x02, 0x26, 0x29, 0x2A, 0x35, 0x38, 0x42, 0x43, 0x44}, kMipsVariant},
    {0x0A, {}, kMips},
    {0x10, {0x80, 0x81, 0x82, 0x83, 0xCC, 0xE3, 0xE4, 0xE6, 0xE7, 0xE9, 0xEA}, kPowerPcVle},
    {0x10,
     {0x0D, 0x0E, 0x1D, 0x23, 0x24, 0x25, 0x26, 0x34, 0x35, 0x3D, 0x3E, 0x3F, 0x4F, 0x50, 0x51, 0x52},
     kPowerPc,
     CpuCore{8}},
    {0x10, {0x48}, kPowerPc, CpuCore{2}},
    {0x10, {}, kPowerPc},
    {0x11, {}, kMajor11},
    {0x18, {0x00, 0x01, 0x03, 0x04, 0x05}, kUnknown},
    {0x18, {0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x2A}, kArm, CpuCore::kArm7},
    {0x18, {0x02}, kArm, CpuCore{1}},
    {0x18, {0x0F}, kArm, CpuCore{4}},
    {0x18, {0x12}, kArm, kSharedIdCore},
    {0x18, {0x25}, kArm, CpuCore::kCortexM3},
    {0x18, {0x21}, kArm, CpuCore::kByteBus},
    {0x18, {0x36, 0x44}, kArm, CpuCore::kCortexM4},
    {0x18, {0x2D, 0x45}, kArm, CpuCore{11}},
    {0x18, {0x31, 0x43}, kArm, CpuCore::kCortexM0},
    {0x18, {}, kArm},
    {0x24, {}, kBlackfin},
    {0x32, {}, kAArch64},
};

// Names ignore case. The first rule that matches holds.
struct NameRule {
  bool (*matches)(const char* text, const char* name) = nullptr;
  const char* name = nullptr;
  CpuFamily family = kUnknown;
  CpuCore core = CpuCore::kAny;
};

constexpr NameRule kNameRules[] = {
    {gen_strcaseprefix, "mips32", kMips},       {gen_strequal, "bcm7115", kMips},
    {gen_strequal, "ppc755", kPowerPc},         {gen_strequal, "PowerPC", kPowerPc},
    {gen_strequal, "powerpc32", kPowerPc},      {gen_strcaseprefix, "MCF5", kColdFire},
    {gen_strequal, "coldfire", kColdFire},      {gen_strequal, "ARM7TDMI-S", kArm, CpuCore::kArm7},
    {gen_strcaseprefix, "ARM920T", kArm},       {gen_strcaseprefix, "ARM7T", kArm},
    {gen_strcaseprefix, "ARM1136JF", kArm},     {gen_strequal, "thumb", kArm},
    {gen_strcaseprefix, "blackfin", kBlackfin},
};

// The hexadecimal number that directly follows `token` at the start of `text`.
std::optional<uint32_t> number_after(const char* token, const char* text) {
  if (!gen_strprefix(text, token)) return std::nullopt;
  const char* digits = text + std::strlen(token);
  if (std::strspn(digits, "0123456789abcdefABCDEF") == 0) return std::nullopt;
  return gen_strtoul(digits, nullptr, 16);
}

std::optional<uint32_t> find_number_after(const char* token, const char* text) {
  for (; (text = gen_strstr(text, token)); ++text) {
    if (const auto number = number_after(token, text)) return number;
  }
  return std::nullopt;
}

Cpu classify_id(const char* text, uint32_t id) {
  const uint32_t major = find_number_after(",maj", text).value_or(id >> 8 & 0xFF);
  const uint32_t minor = find_number_after(",min", text).value_or(id & 0xFF);
  for (const IdRule& rule : kIdRules) {
    if (rule.major == major && (std::empty(rule.minors) || std::ranges::count(rule.minors, minor) > 0)) {
      return {rule.family, rule.core};
    }
  }
  return {};
}

Cpu classify_name(const char* text) {
  for (const NameRule& rule : kNameRules) {
    if (rule.matches(text, rule.name)) return {rule.family, rule.core};
  }
  return {};
}

uint64_t architecture_field(uint64_t ti) { return target_regread(ti, "ID", nullptr) >> 16 & 0xF; }

}  // namespace

void classify_cpu(uint64_t ti, CpuFamily* family, CpuCore* core) {
  std::array<char, 64> text{};
  get_cpu_string(ti, text.data(), text.size());
  if (text[0] == '\0') {
    *family = kUnknown;
    return;
  }

  const std::optional<uint32_t> id = number_after("id", text.data());
  Cpu cpu = id ? classify_id(text.data(), *id) : classify_name(text.data());
  if (cpu.core == kSharedIdCore && architecture_field(ti) == 5) cpu.core = kSharedIdCoreOfArchitecture5;
  if (cpu.family == kPowerPc && target_regread(ti, "RAM_VLE", nullptr) != 0) cpu.family = kPowerPcVle;
  *family = cpu.family;
  *core = cpu.core;
}
