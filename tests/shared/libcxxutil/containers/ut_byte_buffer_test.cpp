/*
 * Checks a byte buffer that writes and reads aligned binary values, both through its own positions
 * (put, get) and through an offset held by the caller (poke, peek). Most tests either write values
 * and compare the raw bytes, or wrap hand-made bytes in Received and read them back. The
 * lowWordFirst flag changes the layout, so writer and reader have to agree on it. Malformed or
 * short input must give zeros or null and leave the read position at the end of data.
 */
#include "shared/libcxxutil/containers/ut_byte_buffer.h"

#include <array>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct Received : UTByteBuffer {
  explicit Received(const Bytes& bytes, bool low_word_first = false)
      : UTByteBuffer(bytes.data(), static_cast<int32_t>(bytes.size())) {
    lowWordFirst = low_word_first;
  }
};

// Copies everything from the start of the storage to the end of data, wherever the read position
// is.
Bytes bytes_of(const UTByteBuffer& buffer) { return {buffer.data(), buffer.data() + buffer.length()}; }

TEST(ByteBuffer, GrowsByTheWorstCaseRoomAndPadsWithZeros) {
  UTByteBuffer buffer;
  buffer.putU8(1);
  buffer.putU32(2);
  buffer.putU32(3);
  // Eight bytes are in use before the third value. Four more, with up to three of padding, make
  // exactly 15, so nothing grows.
  EXPECT_EQ(buffer.capacity(), 15);
  buffer.putU32(4);
  // Sixteen bytes would do, but the room asked for is 12 + 7 = 19. The new capacity is twice 15
  // plus 7.
  EXPECT_EQ(buffer.capacity(), 37);
  buffer.putU8(5);
  buffer.putU32(6);
  EXPECT_EQ(bytes_of(buffer), (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}));

  buffer.seekWrite(40);
  EXPECT_EQ(buffer.capacity(), 77);
}

// kMax elements of 8 bytes overflow a 32-bit size, so the child process has to end with exit code
// 3.
TEST(ByteBuffer, ASizeBeyond32BitsIsFatalInsteadOfWrapping) {
  expect_child_exit([] { UTByteBuffer().putArray("", kMax, 8); }, 3, std::nullopt);
}

TEST(ByteBuffer, ValuesHaveTheirWireLayout) {
  // A string is its length including the NUL, then its characters, so "ab" starts with 3; a null
  // string is the length 0 alone. Text has neither length nor NUL. Values are little-endian and
  // padded to their own size, but to 4 bytes at most: the double starts at offset 20, high word
  // first.
  const Bytes wire = {3, 0, 0, 0, 'a',  'b',  0, 0, 0x34, 0x12, 'x', 0, 0, 0,
                      0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0,    0xC0, 0,   0, 0, 0};
  UTByteBuffer buffer;
  buffer.putString("ab");
  buffer.putU16(0x1234);
  buffer.putText("x");
  buffer.putString(nullptr);
  buffer.putFloat(1);
  buffer.putDouble(-2);
  EXPECT_EQ(bytes_of(buffer), wire);

  Received received(wire);
  int32_t offset = 0;
  // Peeking moves only the caller's offset, so the reads further down start again from the first
  // byte.
  EXPECT_EQ(received.peekStringRef(&offset), received.data() + 4);
  EXPECT_EQ(received.peekU16(&offset), 0x1234);
  EXPECT_EQ(offset, 10);
  EXPECT_STREQ(GenString(received.getStringCopy()).get(), "ab");
  EXPECT_EQ(received.getU16(), 0x1234);
  EXPECT_EQ(received.getU8(), 'x');
  EXPECT_EQ(received.getStringCopy(), nullptr);
  EXPECT_EQ(received.getFloat(), 1);
  EXPECT_EQ(received.getDouble(), -2);
}

TEST(ByteBuffer, TheFlagSelectsWordOrderAndElementSizeBytes) {
  const uint64_t value = 0x100000002;
  const uint16_t halves[] = {7, 8};
  // With the flag set, the low word comes first and each array starts with a byte giving its
  // element size, followed by padding up to the elements. The empty array at the end therefore
  // still leaves its size byte, 1, where the other layout writes nothing.
  const std::pair<bool, Bytes> layouts[] = {
      {false, {1, 0, 0, 0, 2, 0, 0, 0, 7, 0, 8, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
      {true, {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 7, 0, 8, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const auto& [low_word_first, wire] : layouts) {
    UTByteBuffer buffer;
    buffer.lowWordFirst = low_word_first;
    buffer.putU64(value);
    buffer.putArray(halves, 2, 2);
    buffer.putCountedArray(&value, 1, 8);
    buffer.putArray(nullptr, 0, 1);
    EXPECT_EQ(bytes_of(buffer), wire);

    Received received(wire, low_word_first);
    EXPECT_EQ(received.getU64(), value);
    std::array<uint16_t, 2> read{};
    received.getArray(read.data(), 2, 2);
    EXPECT_EQ(read, (std::array<uint16_t, 2>{7, 8}));
    int32_t count = 0;
    const GenBlock<uint64_t> values(static_cast<uint64_t*>(received.getCountedArray(&count, 8)));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(values[0], value);
  }
}

TEST(ByteBuffer, ArraysAreConvertedToTheSizeAskedFor) {
  // The first wire byte is the size of the stored elements. Narrower ones are widened with zeros,
  // not by sign (0xFF becomes 0xFF, 0), and wider ones keep their low bytes: 1, 2, 3, 4 read as
  // two bytes gives 1, 2.
  const struct {
    Bytes wire;
    int32_t asked_size;
    Bytes two_elements;
  } cases[] = {
      {{1, 0xFF, 0x80}, 2, {0xFF, 0, 0x80, 0}},
      {{4, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 8, {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0}},
      {{4, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 2, {1, 2, 5, 6}},
      {{2, 0, 1, 2, 3}, 2, {1, 2, 0, 0}},              // Cut short.
      {{3, 1, 2, 3, 4, 5, 6}, 3, {0, 0, 0, 0, 0, 0}},  // No such size.
      {{0}, 1, {0, 0}},
      {{}, 1, {0, 0}},
  };
  for (const auto& [wire, asked_size, expected] : cases) {
    Received received(wire, true);
    // The filler makes output bytes that were left unwritten show up, since missing elements must
    // be stored as zeros.
    Bytes output(expected.size(), 0xEE);
    received.getArray(output.data(), 2, asked_size);
    EXPECT_EQ(output, expected);
    EXPECT_EQ(received.readOffset(), received.length());
  }
}

TEST(ByteBuffer, AShortWordGivesOneOrTwoBytesButNotThree) {
  const std::pair<Bytes, uint32_t> cases[] = {{{}, 0}, {{1}, 1}, {{1, 2}, 0x201}, {{1, 2, 3}, 0}};
  for (const auto& [wire, expected] : cases) {
    Received received(wire);
    EXPECT_EQ(received.getU32(), expected);
    EXPECT_EQ(received.readOffset(), received.length());
  }
}

TEST(ByteBuffer, PokingGrowsTheStorageButNotTheData) {
  UTByteBuffer buffer(4);
  buffer.putU8(9);
  int32_t offset = 1;
  // Offset 1 is first aligned to 4, so the eight bytes end at 12 and the storage grows to just
  // that.
  buffer.pokeU64(&offset, 0x100000002);
  EXPECT_EQ(buffer.capacity(), 12);
  const uint16_t halves[] = {3, 4};
  buffer.pokeArray(&offset, halves, 2, 2);
  // The poked bytes become data only here, when the write position moves over them; the call
  // returns the old position, 1.
  EXPECT_EQ(buffer.seekWrite(offset), 1);
  EXPECT_EQ(bytes_of(buffer), (Bytes{9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 4, 0}));
}

TEST(ByteBuffer, TheReadableWindowNarrowsAndWidensWithinTheStorage) {
  UTByteBuffer buffer("abcdefgh", 8);
  buffer.skip(2);
  buffer.setReadable(2);
  EXPECT_EQ(buffer.unread(), "cd");
  // Seeking returns the previous position. The target 9 lies outside the 8 bytes of storage and
  // lands on the end of data, 4, as the next call shows, while 6 is accepted although it is past
  // that end.
  EXPECT_EQ(buffer.seekRead(9), 2);
  EXPECT_EQ(buffer.seekRead(6), 4) << "beyond the capacity is the end of data";
  buffer.setReadable(kMax);
  EXPECT_EQ(buffer.unread(), "gh");
  buffer.skip(kMax);
  EXPECT_EQ(buffer.skip(-100), 8);
  buffer.setReadable(-100);
  EXPECT_EQ(buffer.length(), 0);

  buffer.setReadable(5);
  buffer.seekFromEnd(3);
  buffer.compact();
  EXPECT_EQ(buffer.unread(), "cde");
  // Compacting also moved the bytes beyond the end of data, so widening the window brings back f,
  // g and h.
  buffer.setReadable(6);
  buffer.seekFromEnd(100);
  EXPECT_EQ(buffer.unread(), "cdefgh");
}

// The lengths are -1, the largest int32_t, and 3 with only two bytes following. After each refusal
// seekRead(0) reports position 6, the end of data, and rewinds for the next attempt.
TEST(ByteBuffer, LengthsAndCountsThatLieAreRefused) {
  for (const Bytes& wire :
       {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 0}, Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 0}, Bytes{3, 0, 0, 0, 1, 0}}) {
    Received received(wire);
    int32_t count = 1;
    EXPECT_EQ(received.getCountedArray(&count, 8), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(received.seekRead(0), 6);
    EXPECT_EQ(received.getStringRef(), nullptr);
    EXPECT_EQ(received.seekRead(0), 6);
    EXPECT_EQ(received.getStringCopy(), nullptr);
  }

  // A reference points into the buffer, so the last counted byte has to be the NUL. The length 2
  // ends at 'b' and the zero after it does not count; a copy gets a terminator of its own.
  Received unterminated({2, 0, 0, 0, 'a', 'b', 0});
  EXPECT_EQ(unterminated.getStringRef(), nullptr);
  EXPECT_EQ(unterminated.seekRead(0), 6);
  EXPECT_STREQ(GenString(unterminated.getStringCopy()).get(), "ab");
}

TEST(ByteBuffer, ElementsThatAreMissingReadAsZeros) {
  // Three elements need six bytes and three are there. The count is still accepted, and the half
  // element 2 reads as zero.
  Received slightly_short({3, 0, 0, 0, 1, 0, 2});
  int32_t count = 0;
  const GenBlock<uint16_t> halves(static_cast<uint16_t*>(slightly_short.getCountedArray(&count, 2)));
  EXPECT_EQ(std::vector(halves.get(), halves.get() + count), (std::vector<uint16_t>{1, 0, 0}));

  Received oversized({255, 1, 2}, true);
  // This count times 255 is 2147483775, just above the largest int32_t.
  Bytes output(kMax / 255 + 1, 0xEE);
  oversized.getArray(output.data(), static_cast<int32_t>(output.size()), 1);
  EXPECT_TRUE(output == Bytes(output.size(), 0)) << "count times size is beyond 32 bits";
  EXPECT_EQ(oversized.readOffset(), 3);
}

TEST(ByteBuffer, NothingIsReadFromBeyondTheEndOfData) {
  Received received({1, 2, 3, 4, 5, 6, 7, 8});
  received.setReadable(2);
  // Position 4 is inside the storage but past the end of data, so the 5 to 8 stored there must not
  // leak out.
  received.seekRead(4);
  uint32_t word = 1;
  received.getArray(&word, 1, 4);
  EXPECT_EQ(word, 0U);
  EXPECT_EQ(received.seekRead(4), 2);
  EXPECT_EQ(received.getLine(true), nullptr);
  received.compact();
  EXPECT_EQ(received.length(), 0);

  int32_t offset = kMax;
  EXPECT_EQ(received.peekU64(&offset), 0U);
  EXPECT_EQ(offset, 0);
}

TEST(ByteBuffer, LinesEndAtALineFeedOrNul) {
  UTByteBuffer buffer("a\r\n\0b", 5);
  EXPECT_STREQ(GenString(buffer.getLine(false)).get(), "a\r");
  EXPECT_STREQ(GenString(buffer.getLine(false)).get(), "");
  EXPECT_EQ(buffer.getLine(false), nullptr);
  // The remaining "b" has no line end, so it is returned only when the argument is true.
  EXPECT_STREQ(GenString(buffer.getLine(true)).get(), "b");
  EXPECT_EQ(buffer.getLine(true), nullptr);
}

TEST(ByteBuffer, LineEndsConvertAlikeWhereverTheTextIsSplit) {
  // CR LF becomes LF, while a CR not followed by LF stays, which shortens these 11 characters to
  // 9. A split between CR and LF must give the same result, so a CR at the end of the data is
  // remembered until more text arrives.
  const std::string text = "x\r\ny\r\r\n\rz\n\r";
  for (int32_t split = 0; split <= std::ssize(text); ++split) {
    UTByteBuffer buffer;
    buffer.appendText(text.data(), split);
    EXPECT_EQ(buffer.appendText(text.data() + split, static_cast<int32_t>(text.size()) - split), 9);
    EXPECT_EQ(buffer.unread(), "x\ny\r\n\rz\n\r");
    EXPECT_TRUE(buffer.crPending());

    buffer.clear();
    buffer.appendText("\n", 1);
    EXPECT_EQ(buffer.unread(), "\n") << "the pending CR went with the data";
  }

  UTByteBuffer buffer("\na\r\n\n", 5);
  // Conversion starts at offset 1 and leaves the first line feed alone. Each later one gains a CR
  // even if it already has one, giving 5 + 2 = 7 bytes.
  EXPECT_EQ(buffer.lfToCrlf(1), 7);
  EXPECT_EQ(buffer.unread(), "\na\r\r\n\r\n");
}

}  // namespace
