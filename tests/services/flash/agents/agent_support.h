// Runs an image the way a debugger would, without the driver.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "sim/target.h"

struct RegisterValue {
  const char* name = "";
  uint64_t value = 0;
};

// An image of either word size.
struct Image {
  template <typename Word>
  Image(std::span<const Word> image) : words(image.begin(), image.end()), word_bytes(sizeof(Word)) {}

  uint32_t length() const { return words.size() * word_bytes; }

  std::vector<uint32_t> words;
  uint32_t word_bytes = 0;
};

inline sim::RunResult run_image(sim::Target& target, const Image& image, uint32_t base,
                                const std::vector<RegisterValue>& registers) {
  const int bits = 8 * image.word_bytes;
  for (size_t i = 0; i < image.words.size(); ++i) {
    EXPECT_TRUE(target.write(base + i * image.word_bytes, bits, image.words[i]));
  }
  for (const auto& [name, value] : registers) EXPECT_TRUE(target.writeRegister(name, value)) << name;

  const uint32_t last = base + image.length() - image.word_bytes;
  const int breakpoint = target.setBreakpoint(last, bits).value();
  const sim::RunResult result = target.run(base);
  EXPECT_EQ(target.readRegister("pc") == last, result == sim::RunResult::reached);
  target.clearBreakpoint(breakpoint);
  return result;
}

inline std::vector<uint8_t> noise(size_t size) {
  std::mt19937 random(size);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = random();
  return bytes;
}
