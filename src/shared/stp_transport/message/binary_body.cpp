#include <algorithm>

#include "shared/gen_switch/gen_switch.h"
#include "shared/genout/genout.h"
#include "shared/stp_transport/stp_message.h"

// Marks each field that a search finds as read, so that fields which share a tag come one after the other even when
// they are read out of order.
GSWITCH_DEFINE(FixOutOfOrderSTPTagFinding, true);

namespace {

constexpr int kWordSize = sizeof(uint32_t);
constexpr int kTagShift = 8;
constexpr uint32_t kSizeMask = 0x0F;
constexpr uint32_t kKindMask = 0xF0;
constexpr uint32_t kReadMark = static_cast<uint32_t>(kSTPNoTag) << kTagShift;

int tag_number(uint32_t tag_word) { return static_cast<int32_t>(tag_word) >> kTagShift; }

int align_to_word(int offset) { return (offset + kWordSize - 1) & -kWordSize; }

}  // namespace

void STPMessage::putTag(int tag, STPBinaryType type) { putU32(static_cast<uint32_t>(tag) << kTagShift | type); }

void STPMessage::putStringField(int tag, const char* text) {
  putTag(tag, STP_BT_STRING);
  putString(text);
}

void STPMessage::putInt8Field(int tag, int value) {
  putTag(tag, STP_BT_INT8);
  putU8(static_cast<uint8_t>(value));
}

void STPMessage::putInt16Field(int tag, int value) {
  putTag(tag, STP_BT_INT16);
  putU16(static_cast<uint16_t>(value));
}

void STPMessage::putInt32Field(int tag, int value) {
  putTag(tag, STP_BT_INT32);
  putU32(value);
}

void STPMessage::putInt64Field(int tag, uint64_t value) {
  putTag(tag, STP_BT_INT64);
  putU64(value);
}

void STPMessage::putFloatField(int tag, float value) {
  putTag(tag, STP_BT_FLOAT);
  putFloat(value);
}

void STPMessage::putDoubleField(int tag, double value) {
  putTag(tag, STP_BT_DOUBLE);
  putDouble(value);
}

void STPMessage::beginStructField(int tag, int* mark) {
  putTag(tag, STP_BT_STRUCT);
  putU32(0);
  *mark = length();
}

void STPMessage::beginArrayField(int tag, int* mark) {
  putTag(tag, STP_BT_ARRAY);
  putU32(0);
  *mark = length();
}

void STPMessage::endStructField(int* mark) {
  int length_word = *mark - kWordSize;
  pokeU32(&length_word, length() - *mark);
}

void STPMessage::putArrayField(int tag, const void* elements, int count, int elementSize) {
  int mark = 0;
  beginArrayField(tag, &mark);
  putArray(elements, count, elementSize);
  endArrayField(&mark);
}

void STPMessage::putCountedArrayField(int tag, const void* elements, int count, int elementSize) {
  int mark = 0;
  beginArrayField(tag, &mark);
  putCountedArray(elements, count, elementSize);
  endArrayField(&mark);
}

uint32_t STPMessage::findTag(int tag) {
  bool in_order = readOffset() == searchStart;
  seekRead(searchStart);
  seekWrite(searchEnd);

  while (tag != kSTPNoTag) {
    const int tag_offset = align_to_word(readOffset());
    const uint32_t tag_word = getU32();
    if (tag_word == 0) break;
    const auto claimed = static_cast<int32_t>((tag_word & kSizeMask) != 0 ? tag_word & kSizeMask : getU32());
    if (claimed < 0) break;
    const int value_length = std::min(claimed, bytesLeft());

    if (tag_number(tag_word) == tag) {
      confineToValue(tag_word, tag_offset, value_length);
      if (in_order) searchStart = length();
      return tag_word;
    }
    in_order = false;
    skip(value_length);
  }
  setReadable(0);
  return 0;
}

// The read position is at the value, which has `length` bytes.
void STPMessage::confineToValue(uint32_t tagWord, int tagOffset, int length) {
  const bool whole_tag_word = searchEnd - tagOffset >= kWordSize;
  if (GSwitch_IsOn(&FixOutOfOrderSTPTagFinding) && whole_tag_word) {
    int offset = tagOffset;
    pokeU32(&offset, tagWord | kReadMark);
  }

  if ((tagWord & kKindMask) == STP_BT_STRING) {
    // The string getters read the length word themselves.
    const int step_back = std::min(kWordSize, readOffset() - tagOffset);
    skip(-step_back);
    length += step_back;
    ASSERT(length > 0, "len > 0");
  } else if (length <= 0) {
    gen_warning("findTag: Length is %d\n", length);
  }
  setReadable(length);
}

int STPMessage::skipToField(int tag) {
  findTag(tag);
  return 0;
}

char* STPMessage::getStringField(int tag) { return findTag(tag) ? getStringCopy() : nullptr; }
const char* STPMessage::getStringRefField(int tag) { return findTag(tag) ? getStringRef() : nullptr; }
uint8_t STPMessage::getInt8Field(int tag) { return findTag(tag) ? getU8() : 0; }
uint16_t STPMessage::getInt16Field(int tag) { return findTag(tag) ? getU16() : 0; }
uint32_t STPMessage::getInt32Field(int tag) { return findTag(tag) ? getU32() : 0; }
uint64_t STPMessage::getInt64Field(int tag) { return findTag(tag) ? getU64() : 0; }
float STPMessage::getFloatField(int tag) { return findTag(tag) ? getFloat() : 0; }
double STPMessage::getDoubleField(int tag) { return findTag(tag) ? getDouble() : 0; }

void STPMessage::getArrayField(int tag, void* out, int count, int elementSize) {
  uint64_t saved = 0;
  enterArrayField(&saved, tag);
  getArray(out, count, elementSize);
  leaveArrayField(&saved);
}

void* STPMessage::getCountedArrayField(int tag, int* count, int elementSize) {
  uint64_t saved = 0;
  enterArrayField(&saved, tag);
  void* elements = getCountedArray(count, elementSize);
  leaveArrayField(&saved);
  return elements;
}

void STPMessage::enterStructField(uint64_t* saved, int tag) {
  findTag(tag);
  *saved = static_cast<uint64_t>(searchEnd) << 32 | static_cast<uint32_t>(searchStart);
  searchStart = readOffset();
  searchEnd = length();
}

void STPMessage::leaveStructField(uint64_t* saved) {
  seekRead(searchEnd);
  searchStart = static_cast<int32_t>(*saved);
  searchEnd = static_cast<int32_t>(*saved >> 32);
}
