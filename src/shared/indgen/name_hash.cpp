#include "shared/indgen/name_hash.h"

#include <array>
#include <initializer_list>

namespace {

constexpr int kSampledBytes = 9;
constexpr int kSampleRun = 3;

constexpr std::array<uint32_t, 16> kScramble{0x96696996, 0x3CC3C33C, 0x5AA5A55A, 0xF00F0FF0, 0x66999966, 0xCC3333CC,
                                             0xAA5555AA, 0x00FFFF00, 0x69699696, 0xC3C33C3C, 0xA5A55A5A, 0x0F0FF0F0,
                                             0x99999999, 0x33333333, 0x55555555, 0xFFFFFFFF};

class NameHash {
 public:
  // Bytes from 0x80 up are sign-extended.
  void feed(const char* bytes, int count) {
    for (int index = 0; index < count; ++index) {
      sum_ += static_cast<uint32_t>(static_cast<int8_t>(bytes[index])) ^ kScramble[hash_ % kScramble.size()];
      hash_ += sum_;
    }
  }

  uint32_t result() const { return hash_ & 0x7FFFFFFF; }

 private:
  uint32_t sum_ = 0;
  uint32_t hash_ = 0;
};

}  // namespace

uint32_t gen_symhash(const char* name, int length) {
  NameHash hash;
  if (length <= kSampledBytes) {
    hash.feed(name, length);
  } else {
    for (const int start : {0, length / 2 - 1, length - kSampleRun}) hash.feed(name + start, kSampleRun);
  }
  return hash.result();
}

uint32_t gen_symhash9(const char* name, int length) {
  NameHash hash;
  hash.feed(name, length);
  for (; length < kSampledBytes; ++length) hash.feed(" ", 1);
  return hash.result();
}
