// What a request to the host costs the library, and the least that its text could cost.
#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/canned_host.h"
#include "sim/host/text.h"

namespace {

constexpr uint64_t kTarget = 0x1D4C0A7F30;
constexpr uint64_t kAddress = 0x40023C0C;
constexpr uint64_t kValue = 0x10001;

template <typename Element>
std::vector<Element> noise(size_t count) {
  std::vector<Element> elements(count);
  std::ranges::generate(elements, std::mt19937());
  return elements;
}

sim::TextWriter& no_error(sim::TextWriter&& fields) {
  return fields.record("einfo", sim::TextWriter().number("id", 0).text("str", std::nullopt));
}

std::string read_reply() { return no_error({}).wide("val", kValue).str(); }

std::string array_reply(const std::vector<uint8_t>& bytes) {
  return no_error(std::move(sim::TextWriter().array("data", bytes))).str();
}

void require(benchmark::State& state, bool right) {
  if (!right) state.SkipWithError("wrong result");
}

void read_word(benchmark::State& state) {
  const CannedHost host("target_read", read_reply());
  FlashError err;
  uint64_t value = 0;
  for (auto _ : state) value = target_read(kTarget, kAddress, 32, &err);
  require(state, value == kValue && err.code == 0);
}
BENCHMARK(read_word);

void read_word_floor(benchmark::State& state) {
  const std::string reply = read_reply();
  std::array<char, 128> request{};
  std::array<char, 8> text{};
  unsigned id = 0;
  uint64_t value = 0;
  for (auto _ : state) {
    std::snprintf(request.data(), request.size(),
                  "target_read ti:0x%09" PRIx64 " address:{ 0x%09" PRIx64 "  } bits:0x%x einfo_set:0x%x ", kTarget,
                  kAddress, 32, 1);
    std::sscanf(reply.c_str(), "einfo:{ id:%x str:%7s } val:%" SCNx64, &id, text.data(), &value);
    benchmark::DoNotOptimize(request);
  }
  require(state, value == kValue);
}
BENCHMARK(read_word_floor);

void read_bytes(benchmark::State& state) {
  const auto expected = noise<uint8_t>(state.range());
  const CannedHost host("target_readarray8", array_reply(expected));
  std::vector<uint8_t> bytes(expected.size());
  FlashError err;
  for (auto _ : state) target_readarray8(kTarget, kAddress, bytes.data(), bytes.size(), &err);
  require(state, bytes == expected && err.code == 0);
}
BENCHMARK(read_bytes)->Arg(8 << 10)->Arg(64 << 10)->Arg(1 << 20);

void read_bytes_floor(benchmark::State& state) {
  const auto expected = noise<uint8_t>(state.range());
  const std::string reply = array_reply(expected);
  const char* const first = &reply[reply.find('[') + 1];
  std::vector<uint8_t> bytes(expected.size());
  for (auto _ : state) {
    const char* next = first;
    for (uint8_t& byte : bytes)
      next = std::from_chars(next + sizeof(" 0x") - 1, reply.data() + reply.size(), byte, 16).ptr;
    benchmark::ClobberMemory();
  }
  require(state, bytes == expected);
}
BENCHMARK(read_bytes_floor)->Arg(8 << 10);

void write_words(benchmark::State& state) {
  const auto words = noise<uint32_t>(state.range());
  const CannedHost host("target_writearray32", no_error({}).str());
  FlashError err;
  for (auto _ : state) target_writearray32(kTarget, kAddress, words.data(), words.size(), false, true, &err);
  require(state, err.code == 0);
}
BENCHMARK(write_words)->Arg(1024);

void write_words_floor(benchmark::State& state) {
  const auto words = noise<uint32_t>(state.range());
  std::string text(words.size() * sizeof("0x12345678"), '\0');
  for (auto _ : state) {
    char* next = text.data();
    for (const uint32_t word : words)
      next = std::to_chars(std::copy_n(" 0x", 3, next), text.data() + text.size(), word, 16).ptr;
    benchmark::DoNotOptimize(next);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(write_words_floor)->Arg(1024);

}  // namespace
