// Tests that run over both links: through the real DLL, and in this process under the sanitizers.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "sim/host/dll_link.h"
#include "sim/host/in_process_link.h"
#include "tests/services/flash/stm32/checked_rig.h"

inline sim::Link& in_process_link() {
  static sim::InProcessLink link({initializeService, negotiate, driveIdle, shutdownService});
  return link;
}

inline sim::Link& dll_link() {
  static sim::DllLink link;
  return link;
}

class Scenario : public testing::TestWithParam<bool> {
 protected:
  static sim::Link& link() { return GetParam() ? dll_link() : in_process_link(); }
};

// Declares a suite of TEST_P cases.
#define SCENARIO_SUITE(suite)       \
  class suite : public Scenario {}; \
  INSTANTIATE_TEST_SUITE_P(, suite, testing::Bool(), [](const auto& test) { return test.param ? "Dll" : "InProcess"; })

inline constexpr char kF0[] = "STM32F051C4";
inline constexpr char kF1[] = "STM32F101C8";
inline constexpr char kF4[] = "STM32F410C8";
inline constexpr char kL4[] = "STM32L431CB";
inline constexpr char kL0[] = "STM32L051C6";
inline constexpr char kL1[] = "STM32L100RC";
inline constexpr char kH7LargeSectors[] = "STM32H723VE";
inline constexpr char kH7SmallSectors[] = "STM32H7B0AB";

// One for each programming agent, and both page sizes of the half-page controller.
inline constexpr const char* kOneChipPerAgent[] = {kF0, kF4, kL4, kL0, kL1, kH7LargeSectors, kH7SmallSectors};

// The half-page controller's chips have EEPROM as their last bank.
inline void select_eeprom(sim::Rig& rig) { rig.select(rig.host.banks.size() - 1); }
