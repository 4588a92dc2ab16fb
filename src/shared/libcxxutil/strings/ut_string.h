// The reference-counted text value.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string_view>
#include <utility>

// One pointer to a NUL-terminated text. Copies share the text; a change never shows in another string; a run of appends
// is linear. The null string reads as "" and equals every empty text: only isNull tells them apart. Arguments may point
// into the string's own text, and a null `const char*` reads as "" unless a contract says otherwise.
//
// It converts to `const char*`, but not through "...": pass c_str() to the formatting functions.
class UTString {
 public:
  // As a count: up to the end.
  static constexpr int32_t kToEnd = -1;

  // The null string, which a null text gives too.
  UTString();
  UTString(const char* text);

  // Exactly `count` bytes, of which the text reads up to the first NUL.
  UTString(const char* bytes, int32_t count);

  UTString(const UTString& other);
  UTString(UTString&& other) noexcept : UTString() { swap(other); }
  ~UTString();

  UTString& operator=(const UTString& other);
  UTString& operator=(UTString&& other) noexcept;
  UTString& operator=(const char* text);
  void assign(const char* bytes, int32_t count) { *this = UTString(bytes, count); }
  void setNull() { *this = UTString(); }
  void swap(UTString& other) noexcept { std::swap(text_, other.text_); }

  // The concatenation, which is the null string only when all parts are null.
  void assignConcat(const char* first, const char* second, const char* third = nullptr);

  // Becomes a text of `count` zero bytes and returns them for the caller to fill.
  char* getBuffer(int32_t count);

  // Never null. Good until the string changes.
  const char* c_str() const { return text_; }
  operator const char*() const { return text_; }
  std::string_view view() const { return {text_, static_cast<size_t>(length())}; }
  explicit operator bool() const = delete;  // It would always be true; ask isNull or empty.

  // NULs that were appended count, until the text is next copied.
  int32_t length() const;
  bool empty() const { return length() == 0; }
  bool isNull() const;

  // Appending nothing, null or the character NUL leaves the string as it is, even the null string.
  void append(const char* bytes, int32_t count);
  void append(const char* text);
  void append(char character);
  void append(const UTString& other) { append(other.text_, other.length()); }

  // Grows by `count` bytes and returns them for the caller to fill.
  char* extend(int32_t count);

  // Formatting, in the language of shared/format/format.h. Empty output gives an empty, not a null string; output that
  // cannot be converted adds nothing.
  void format(const char* format, ...);
  void vformat(const char* format, va_list arguments);
  void appendFormat(const char* format, ...);
  void vappendFormat(const char* format, va_list arguments);

  // The quoted form stands in double quotes and has a backslash before each backslash and double quote. An empty text
  // appends nothing, not even the quotes. The "maybe" forms quote only what needsQuoting.
  void appendQuoted(const char* bytes, int32_t count);
  void appendQuoted(const char* text);
  void appendMaybeQuoted(const char* bytes, int32_t count);
  void appendMaybeQuoted(const char* text);

  // No bytes give the null string, and bytes that start with a NUL the empty one. A null `text` changes nothing.
  void assignQuoted(const char* bytes, int32_t count);
  void assignQuoted(const char* text);

  // Whether a blank or a quote of either kind comes within `count` characters and before the NUL. Tabs do not count.
  static bool needsQuoting(const char* text, int32_t count = kToEnd);
  static int32_t quotedLength(const char* bytes, int32_t count);
  // Writes quotedLength bytes and no NUL.
  static void writeQuoted(char* output, const char* bytes, int32_t count);

  // Editing. A position outside the text is ignored, and a count is cut to what is there.

  // A NUL ends the string at that position.
  void setChar(int32_t position, char character);
  // Returns the byte that it replaces, or 0. The length stays, even for a NUL.
  char exchangeChar(int32_t position, char character);
  void erase(int32_t position, int32_t count = kToEnd);
  // The position may be the length.
  void replace(int32_t position, int32_t count, const char* text);

  // The null string for an empty range.
  UTString substr(int32_t position, int32_t count = kToEnd) const;

  // Copies at most `count` bytes, the NUL included, and returns their number.
  int32_t copy(char* buffer, int32_t count, int32_t position = 0) const;

  // The position of the first occurrence at or after `from`, which must lie within the text, or -1. The character NUL
  // finds the terminator.
  int32_t find(char character, int32_t from = 0) const;
  int32_t find(const char* text, int32_t from = 0) const;

  // The position of the last occurrence that ends at or before `end`, or -1, which an end beyond the length gives too.
  int32_t rfind(const char* text, int32_t end = kToEnd) const;

  // The order of all string-keyed containers: the first byte compares signed, the rest unsigned.
  static int compareText(const char* a, const char* b);
  int compare(const UTString& other) const { return compareText(text_, other.text_); }
  int compare(const char* text) const { return compareText(text_, text ? text : ""); }
  bool operator<(const UTString& other) const { return compare(other) < 0; }
  bool operator<(const char* text) const { return text && compare(text) < 0; }
  bool operator==(const UTString& other) const { return text_ == other.text_ || compare(other) == 0; }
  bool operator==(const char* text) const { return text_ == text || compare(text) == 0; }
  void operator<=>(const char* text) const = delete;  // Or the other orderings would compare addresses.

  // A number below `modulus`, which must not be 0.
  static uint32_t hash(const char* text, uint32_t modulus);

  // The text broken at blanks into lines shorter than `width`, prefixes included. Long words stay whole. Stores the
  // number of breaks unless `breaks` is null.
  UTString wrapped(int32_t width, const char* first_prefix, const char* next_prefix, int32_t* breaks = nullptr) const;
  void wrap(int32_t width, const char* first_prefix, const char* next_prefix, int32_t* breaks = nullptr) {
    *this = wrapped(width, first_prefix, next_prefix, breaks);
  }

 private:
  // A text whose reference passes to the new string.
  struct Adopt {
    explicit Adopt(char* text) : text(text) {}
    char* text = nullptr;
  };
  explicit UTString(Adopt adopt) : text_(adopt.text) {}

  // extend, but when the text has to move `previous` takes the old one, so that arguments in it stay readable.
  char* reserveAppend(int32_t count, UTString& previous);

  // Makes the text one that this string alone holds and may change.
  void makeBuilder() { extend(0); }
  // Shortens such a text.
  void truncate(int32_t length);

  static int formatPutc(int byte, void* cursor);

  char* text_ = nullptr;
};

UTString operator+(const UTString& a, const UTString& b);
UTString operator+(const char* a, const UTString& b);
UTString operator+(const UTString& a, const char* b);
