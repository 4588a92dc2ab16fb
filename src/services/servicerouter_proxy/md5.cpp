#include "services/servicerouter_proxy/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace {

static_assert(std::endian::native == std::endian::little, "words are copied to and from bytes as they lie in memory");
static_assert(sizeof(MD5Context) == 88);

constexpr uint32_t kBlockSize = sizeof(MD5Context::buffer);
constexpr uint32_t kWordsPerBlock = 16;
constexpr uint32_t kBitsPerByte = 8;

// The integer part of 2^32 * |sin(step + 1)|.
constexpr uint32_t kSines[] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Each of the 16 steps of a round mixes in one word of the block.
struct Round {
  uint32_t (*mix)(uint32_t b, uint32_t c, uint32_t d) = nullptr;
  uint32_t first_word = 0;
  uint32_t word_stride = 0;
  int rotations[4] = {};
};

constexpr Round kRounds[] = {
    {[](uint32_t b, uint32_t c, uint32_t d) { return (b & c) | (~b & d); }, 0, 1, {7, 12, 17, 22}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return (b & d) | (c & ~d); }, 1, 5, {5, 9, 14, 20}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }, 5, 3, {4, 11, 16, 23}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }, 0, 7, {6, 10, 15, 21}},
};

uint64_t bit_count(const MD5Context& context) { return std::bit_cast<uint64_t>(context.count); }

uint32_t buffered_bytes(const MD5Context& context) { return context.count[0] / kBitsPerByte % kBlockSize; }

}  // namespace

MD5Context* md5Init(MD5Context* context) {
  *context = {.state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}};
  return context;
}

void md5Update(MD5Context* context, const void* data, uint32_t length) {
  uint32_t buffered = buffered_bytes(*context);
  const uint64_t bits = bit_count(*context) + uint64_t{length} * kBitsPerByte;
  std::memcpy(context->count, &bits, sizeof bits);

  const auto* bytes = static_cast<const uint8_t*>(data);
  while (length > 0) {
    const uint32_t taken = std::min(length, kBlockSize - buffered);
    std::memcpy(context->buffer + buffered, bytes, taken);
    bytes += taken;
    length -= taken;
    buffered = (buffered + taken) % kBlockSize;
    if (buffered == 0) md5Transform(context, context->buffer);
  }
}

void md5Final(uint8_t digest[16], MD5Context* context) {
  static constexpr uint8_t kPadding[kBlockSize] = {0x80};
  const uint64_t bits = bit_count(*context);

  // At least one byte, and as many as let the bit count end a block.
  md5Update(context, kPadding, kBlockSize - (buffered_bytes(*context) + sizeof bits) % kBlockSize);
  md5Update(context, &bits, sizeof bits);

  std::memcpy(digest, context->state, sizeof context->state);
  *context = {};
}

void md5Transform(MD5Context* context, const uint8_t block[64]) {
  uint32_t words[kWordsPerBlock];
  std::memcpy(words, block, sizeof words);

  auto [a, b, c, d] = context->state;
  const uint32_t* sine = kSines;
  for (const Round& round : kRounds) {
    for (uint32_t step = 0; step < kWordsPerBlock; ++step) {
      const uint32_t word = words[(round.first_word + step * round.word_stride) % kWordsPerBlock];
      const uint32_t sum = a + round.mix(b, c, d) + word + *sine++;
      a = d;
      d = c;
      c = b;
      b += std::rotl(sum, round.rotations[step % std::size(round.rotations)]);
    }
  }

  context->state[0] += a;
  context->state[1] += b;
  context->state[2] += c;
  context->state[3] += d;
}
