// One packet in memory, and the writers and readers of its two kinds of body.
//
// A text body is a run of `name:value` fields, each followed by a blank:
//
//   detect base:{ 0x008000000  } option:"a\"b" data:(0x2 )[ 0x1 0x2  ] str:null
//
// A binary body is a run of tag words (tag number << 8 | type code), each followed by its value.
//
// The readers are for received messages and accept any bytes. None reports an error: what is absent or malformed reads
// as 0, null or empty. Fields may be read in any order; reading them in the order written never scans anything twice.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "shared/libcxxutil/containers/ut_byte_buffer.h"
#include "shared/stp_transport/stp_packet.h"

// Type codes of binary fields: the kind in the high four bits, the size in the low four (0: a length word follows).
enum STPBinaryType : uint8_t {
  STP_BT_STRING = 0x10,
  STP_BT_INT8 = 0x21,
  STP_BT_INT16 = 0x22,
  STP_BT_INT32 = 0x24,
  STP_BT_INT64 = 0x28,
  STP_BT_FLOAT = 0x34,
  STP_BT_DOUBLE = 0x38,
  STP_BT_STRUCT = 0x40,
  STP_BT_ARRAY = 0x50,
};

// The tag number that is never found: that of a tag which the peer lacks, or of a field that has been read.
constexpr int32_t kSTPNoTag = -1;

class STPMessage;
using STPMessagePtr = std::unique_ptr<STPMessage>;

// The buffer holds the whole packet, header included.
class STPMessage : public UTByteBuffer {
 public:
  // A message to send, with an empty body.
  STPMessage(int srcRN, int dstRN, int type, int id, int replyTo, uint32_t flags, uint32_t conversation, int depth);

  // A copy of a received packet, whose two lengths the caller has validated.
  STPMessage(const void* bytes, int headerLength, int bodyLength);

  // A message outside any transport, whose terminated body is the word `name`; empty for null or "".
  explicit STPMessage(const char* name);

  // A message without a header, for reading `text`.
  static STPMessagePtr fromAsciiText(const char* text);

  // Ends the body with a zero word and writes the header, with that serial, in front of it.
  void stampHeader(int serial);

  // Writes the header for the body as it stands.
  void writeHeader();

  // The packet's bytes, and the two lengths in its header.
  const char* getPacket(int* headerLength, int* bodyLength) const;
  const char* getBody() const { return data() + header.headerLength; }

  // ---- Writing a text body. A null name, word or text counts as empty, except as a string.

  void putAsciiBareWord(const char* word);
  void putAsciiWord(const char* name, const char* word);  // An empty word swallows the next field when it is read.
  void putAsciiInt(const char* name, uint32_t value);
  void putAsciiInt64(const char* name, uint64_t value);
  void putAsciiNumber(uint32_t value);
  void putAsciiNumber64(uint64_t value);

  // putAsciiNumber for each element, but much faster.
  void putAsciiNumbers(std::span<const uint8_t> elements);
  void putAsciiNumbers(std::span<const uint16_t> elements);
  void putAsciiNumbers(std::span<const uint32_t> elements);

  // A string: quoted and escaped, or the word null.
  void putAsciiQuoted(const char* text);
  void putAsciiString(const char* name, const char* text);

  // Quoted, but not escaped.
  void putAsciiRawQuoted(const char* text);
  void putAsciiRawString(const char* name, const char* text);

  // A negative count is left out.
  void beginAsciiArray(const char* name, int count);
  void beginAsciiArrayElement(int count);
  void endAsciiArray();

  void beginAsciiStruct(const char* name);
  void beginAsciiElement();
  void endAsciiStruct();

  // Unchanged, and without a blank after them. putAsciiChars writes nothing when the first byte is NUL.
  void putAsciiText(const char* text);
  void putAsciiChars(const char* chars, int count);

  // ---- Reading a text body. get... looks a field up by name in the current record; read... reads at the cursor.

  // Moves the cursor to the field's value and returns it; null when the field is absent.
  const char* findAsciiField(const char* name);

  // Signed or not, decimal or after "0x" hexadecimal; wraps round.
  uint32_t getAsciiInt(const char* name);
  uint64_t getAsciiInt64(const char* name);
  uint32_t readAsciiNumber();
  uint64_t readAsciiNumber64();

  // readAsciiNumber for each element, narrowed to its width, but much faster.
  void readAsciiNumbers(std::span<uint8_t> out);
  void readAsciiNumbers(std::span<uint16_t> out);
  void readAsciiNumbers(std::span<uint32_t> out);

  // A new, unescaped copy, which the caller frees with gen_free_hook; null unless the value is quoted.
  char* getAsciiString(const char* name);
  char* readAsciiString();

  // These return `*length` characters inside the message, not terminated; "" when there are none. A word runs up to the
  // next blank. Escapes are not undone. Fields before what was read can no longer be found.
  const char* getAsciiWord(const char* name, int* length);
  const char* readAsciiWord(int* length);
  const char* peekAsciiWord(int* length);  // Leaves the cursor where it is.
  const char* getAsciiQuotedRef(const char* name, int* length);
  const char* readAsciiQuotedRef(int* length);

  // Every enter needs its leave, with the same `saved`, even when there was nothing to enter: all reads in between then
  // find nothing. An array's result is its count prefix, but no more than the values that really follow.
  int enterAsciiArray(char** saved, const char* name);
  int enterAsciiArrayElement(char** saved);
  void leaveAsciiArray(char** saved);
  void enterAsciiStruct(char** saved, const char* name);
  void enterAsciiElement(char** saved);
  void leaveAsciiStruct(char** saved);

  // Steps over a "{" at the cursor, if there is one.
  void enterAsciiBrace();

  // Move the cursor to the next value and return it; null at the end of the record, array or text. `*name` receives the
  // start of the field's name, or null.
  const char* nextAsciiField(const char** name);
  const char* nextAsciiValue();

  const char* getAsciiCursor() const { return data() + readOffset(); }

  // The position in a terminated text after one value, after the next colon, or as given; in each case past any blanks.
  static const char* skipAsciiValue(const char* position);
  static const char* skipPastColon(const char* position);
  static const char* skipSpaces(const char* position) {
    while (*position == ' ') ++position;
    return position;
  }

  // ---- Writing a binary body. `tag` is the writer's own number for the field's name; elements have tag 0.

  void putStringField(int tag, const char* text);
  void putInt8Field(int tag, int value);
  void putInt16Field(int tag, int value);
  void putInt32Field(int tag, int value);
  void putInt64Field(int tag, uint64_t value);
  void putFloatField(int tag, float value);
  void putDoubleField(int tag, double value);
  void putArrayField(int tag, const void* elements, int count, int elementSize);
  void putCountedArrayField(int tag, const void* elements, int count, int elementSize);

  // Every begin needs its end, with the same `mark`.
  void beginStructField(int tag, int* mark);
  void beginStructElement(int* mark) { beginStructField(0, mark); }
  void endStructField(int* mark);
  void beginArrayField(int tag, int* mark);
  void beginArrayElement(int* mark) { beginArrayField(0, mark); }
  void endArrayField(int* mark) { endStructField(mark); }

  // ---- Reading a binary body. `tag` is the writer's number. Fields that share one are found one after the other.

  // Returns the field's tag word, or 0, and confines the buffer's readers to its value.
  uint32_t findTag(int tag);
  int skipToField(int tag);

  char* getStringField(int tag);  // A new copy, which the caller frees with gen_free_hook.
  const char* getStringRefField(int tag);
  uint8_t getInt8Field(int tag);
  uint16_t getInt16Field(int tag);
  uint32_t getInt32Field(int tag);
  uint64_t getInt64Field(int tag);
  float getFloatField(int tag);
  double getDoubleField(int tag);
  void getArrayField(int tag, void* out, int count, int elementSize);
  void* getCountedArrayField(int tag, int* count, int elementSize);  // The caller frees it with gen_free_hook.

  // Every enter needs its leave, with the same `saved`. An absent field is entered as an empty one.
  void enterStructField(uint64_t* saved, int tag);
  void enterStructElement(uint64_t* saved) { enterStructField(saved, 0); }
  void leaveStructField(uint64_t* saved);
  void enterArrayField(uint64_t* saved, int tag) { enterStructField(saved, tag); }
  void enterArrayElement(uint64_t* saved) { enterStructField(saved, 0); }
  void leaveArrayField(uint64_t* saved) { leaveStructField(saved); }

  // The bytes of the entered field, or of the body, that searches still cover. Every field takes at least five, which
  // bounds the length of a list whatever its sender claims.
  int searchableBytes() const { return searchEnd - searchStart; }

  STPMessageHeader header;
  bool delayed = false;  // Its endpoint has held it back at least once.

 private:
  // A copy of `length` bytes, ready to be read from `bodyOffset`.
  struct ForReading {};
  STPMessage(ForReading, const void* bytes, int length, int bodyOffset);

  void applyWordOrder();

  template <typename Writer>
  void putAscii(size_t room, Writer write);
  template <typename Element>
  void putAsciiElements(std::span<const Element> elements);
  void putAsciiName(const char* name);

  int offsetOf(const char* position) const { return static_cast<int>(position - data()); }
  void moveCursor(const char* position) { seekRead(offsetOf(position)); }
  void moveCursorAndSearch(const char* position);
  int enterAsciiArrayAt(const char* value);
  void enterAsciiStructAt(const char* value);
  void failToEnter();
  void leaveAscii(char closer, const char* saved);

  void putTag(int tag, STPBinaryType type);
  void confineToValue(uint32_t tagWord, int tagOffset, int length);

  int searchStart = 0;  // The offsets between which findTag searches.
  int searchEnd = 0;
  int asciiNext = 0;  // The offset at which findAsciiField starts.
};
