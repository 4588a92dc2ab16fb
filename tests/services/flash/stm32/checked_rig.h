#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "sim/rig/rig.h"

using Bytes = std::vector<uint8_t>;

inline const sim::Outcome kSuccess{0, ""};

inline Bytes random_bytes(size_t size) {
  Bytes bytes(size);
  std::ranges::generate(bytes, std::mt19937(size));
  return bytes;
}

// A rig whose flash starts full of noise and whose banks are identified. It checks at its end that the library kept to
// the protocol, broke none of the chip's rules, left no breakpoint and changed no cell that the test did not expect.
class CheckedRig : public sim::Rig {
 public:
  CheckedRig(sim::Link& link, std::string_view part, const sim::Text& user_dir = std::nullopt)
      : Rig(link, *sim::find_device(part)), link_(link), trace_(__FILE__, __LINE__, part) {
    board.fill(1);
    expected_ = board.contents();
    host.settings.user_dir = user_dir;
    EXPECT_TRUE(identify());
    host.transcript.clear();
  }

  ~CheckedRig() {
    checkCells();
    EXPECT_EQ(link_.failure(), "");
    EXPECT_EQ(host.problems, std::vector<std::string>{});
    EXPECT_EQ(board.violations(), std::vector<std::string>{});
    if (host.connected()) {
      EXPECT_EQ(board.breakpointCount(), 0U);
    }
  }

  // Says what a block of the selected bank should hold from now on.
  void expectData(int32_t block, std::span<const uint8_t> data, uint32_t offset = 0) {
    std::ranges::copy(data, expected_.begin() + board.offsetOf(bank().block(block).address) + offset);
  }
  void expectErased(int32_t block) { expectData(block, Bytes(cells(block).size(), board.device().erased_value)); }
  void acceptContents(int32_t block) { expectData(block, cells(block)); }

  // Erases a block without the library.
  void wipe(int32_t block) {
    std::ranges::fill(cells(block), board.device().erased_value);
    expectErased(block);
  }

  bool holds(int32_t block, std::span<const uint8_t> data) {
    return std::ranges::equal(cells(block).first(data.size()), data);
  }

  void checkCells() {
    if (board.contents() == expected_) return;
    const auto offset = std::ranges::mismatch(board.contents(), expected_).in2 - expected_.begin();
    ADD_FAILURE() << "the cell at offset 0x" << std::hex << offset << " does not hold what it should";
  }

 private:
  sim::Link& link_;
  testing::ScopedTrace trace_;
  Bytes expected_;
};
