#include "shared/format/format.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "shared/format/field.h"
#include "shared/format/floating.h"
#include "shared/indgen/characters.h"
#include "shared/owners/va_list.h"

namespace {

constexpr const char* kNullText = "(null)";

int32_t clamp_to_int32(int64_t value) {
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

// Zero has no digits: the field's default precision of 1 supplies its "0".
int integer_field(const gen_fmtspec& spec, char sign, uint64_t magnitude, unsigned base) {
  const char* const digits = spec.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::array<char, sizeof("-1777777777777777777777")> text{};
  char* first = &text.back();
  for (; magnitude != 0; magnitude /= base) *--first = digits[magnitude % base];
  if (sign != '\0') *--first = sign;
  return gen_fmt_field(spec, first);
}

// One walk over a format and its arguments.
class Formatter {
 public:
  Formatter(void* user_data, gen_fmt_putc output, const char* format, va_list& arguments, FormatError* error)
      : blank_spec_{.user_data = user_data, .output = output}, cursor_(format), arguments_(arguments), error_(error) {}

  int run() {
    while (*cursor_ != '\0') {
      spec_ = blank_spec_;
      const int length = accept('%') ? directive() : literal();
      const int64_t count = int64_t{count_} + length;
      if (length < 0 || count > kLongestText) return -1;
      count_ = static_cast<int32_t>(count);
    }
    return count_;
  }

 private:
  bool accept(char c) {
    if (*cursor_ != c) return false;
    ++cursor_;
    return true;
  }

  int literal() {
    gen_fmt_repeat(spec_, *cursor_++, 1);
    return 1;
  }

  int directive() {
    while (parseFlag()) ++cursor_;
    parseWidth();
    parsePrecision();
    while (*cursor_ == ' ') ++cursor_;
    parseModifier();
    if (*cursor_ == '\0') return 0;
    spec_.conversion = *cursor_++;
    return convert();
  }

  bool parseFlag() {
    switch (*cursor_) {
      case '-': spec_.left_justify = true; break;
      case '+': spec_.sign = '+'; break;
      case ' ': spec_.sign = spec_.sign == '+' ? '+' : ' '; break;
      case '0': spec_.zero_pad = true; break;
      case '#': spec_.alternate = true; break;
      default: return false;
    }
    return true;
  }

  // Digits, or the argument that '*' stands for.
  int64_t parseNumber() {
    if (accept('*')) return va_arg(arguments_, int32_t);
    int64_t value = 0;
    while (is_ascii_digit(*cursor_)) value = clamp_to_int32(value * 10 + (*cursor_++ - '0'));
    return value;
  }

  void parseWidth() {
    const int64_t width = parseNumber();
    if (width < 0) spec_.left_justify = true;
    spec_.width = clamp_to_int32(width < 0 ? -width : width);
  }

  void parsePrecision() {
    if (!accept('.')) return;
    const int64_t precision = parseNumber();
    if (precision >= 0) spec_.precision = clamp_to_int32(precision);
  }

  void parseModifier() {
    if (accept('l')) {
      spec_.wide = true;
      spec_.is_long = accept('l');
    } else if (accept('h')) {
      spec_.char_size = accept('h');
      spec_.is_short = !spec_.char_size;
    } else if (accept('I')) {
      spec_.is_long = true;
      if (cursor_[0] == '6' && cursor_[1] == '4') cursor_ += 2;
    } else {
      spec_.long_double = accept('L');
      spec_.is_long = spec_.long_double || accept('j') || accept('z') || accept('t');
    }
  }

  int convert() {
    switch (ascii_lower(spec_.conversion)) {
      case 'd':
      case 'i': return signedField();
      case 'o': spec_.conversion = 'o'; return unsignedField(nextInteger<uint8_t, uint16_t, uint32_t, uint64_t>(), 8);
      case 'u': return unsignedField(nextInteger<uint8_t, uint16_t, uint32_t, uint64_t>(), 10);
      case 'x': return unsignedField(nextInteger<uint8_t, uint16_t, uint32_t, uint64_t>(), 16);
      case 'p': return pointerField();
      case 'c': return characterField(va_arg(arguments_, int32_t));
      case 's': return stringField(va_arg(arguments_, const void*));
      case 'n': return storeCount(va_arg(arguments_, void*));
      case 'a':
      case 'e':
      case 'f':
      case 'g': return gen_fmt_double(spec_, arguments_);
      default: spec_.wide = false; return characterField(spec_.conversion);
    }
  }

  template <typename Char, typename Short, typename Int, typename Long>
  Long nextInteger() {
    if (spec_.is_long) return va_arg(arguments_, Long);
    const Int value = va_arg(arguments_, Int);
    if (spec_.char_size) return static_cast<Char>(value);
    return spec_.is_short ? static_cast<Short>(value) : value;
  }

  int signedField() {
    const int64_t value = nextInteger<int8_t, int16_t, int32_t, int64_t>();
    const auto bits = static_cast<uint64_t>(value);
    spec_.alternate = false;
    return value < 0 ? integer_field(spec_, '-', 0 - bits, 10) : integer_field(spec_, spec_.sign, bits, 10);
  }

  int unsignedField(uint64_t value, unsigned base) {
    if (base == 10 || (base == 16 && value == 0)) spec_.alternate = false;
    return integer_field(spec_, '\0', value, base);
  }

  int pointerField() {
    spec_.conversion = spec_.conversion == 'P' ? 'X' : 'x';
    return unsignedField(reinterpret_cast<uintptr_t>(va_arg(arguments_, void*)), 16);
  }

  int characterField(int32_t code) {
    const auto byte = static_cast<char>(code);
    const auto unit = static_cast<char16_t>(code);
    spec_.character = true;
    return spec_.wide ? textField(&unit) : textField(&byte);
  }

  int stringField(const void* text) {
    if (!text && error_) return refuse(kFormatNullString);
    spec_.string = true;
    spec_.zero_pad = false;
    if (!text) spec_.wide = false;
    return textField(text ? text : kNullText);
  }

  int textField(const void* body) {
    // A field too long to count fails as a number's does, without a reason.
    const int length = gen_fmt_field(spec_, body);
    return length == kUnconvertedField ? refuse(kFormatBadWideCharacter) : length;
  }

  int storeCount(void* destination) {
    if (error_) return refuse(kFormatCountStore);
    if (spec_.char_size) {
      *static_cast<int8_t*>(destination) = static_cast<int8_t>(count_);
    } else if (spec_.is_short) {
      *static_cast<int16_t*>(destination) = static_cast<int16_t>(count_);
    } else if (spec_.is_long) {
      *static_cast<int64_t*>(destination) = count_;
    } else {
      *static_cast<int32_t*>(destination) = count_;
    }
    return 0;
  }

  int refuse(FormatError reason) {
    if (error_) *error_ = reason;
    return -1;
  }

  const gen_fmtspec blank_spec_;
  gen_fmtspec spec_;
  const char* cursor_ = nullptr;
  va_list& arguments_;
  FormatError* error_ = nullptr;
  int32_t count_ = 0;
};

struct BufferSink {
  char* next = nullptr;
  size_t room = 0;  // Without the terminator's byte.
};

int gen_snprintf_putc(int byte, void* user_data) {
  auto& sink = *static_cast<BufferSink*>(user_data);
  if (sink.room == 0) return 0;
  *sink.next++ = static_cast<char>(byte);
  --sink.room;
  return 0;
}

}  // namespace

int gen_doformat(void* user_data, gen_fmt_putc output, const char* format, va_list& arguments, FormatError* error) {
  return Formatter(user_data, output, format ? format : kNullText, arguments, error).run();
}

int gen_vformat(void* user_data, gen_fmt_putc output, const char* format, va_list arguments) {
  return gen_doformat(user_data, output, format, VaCopy(arguments), nullptr);
}

int gen_vsnprintf_ex(char* buffer, size_t size, const char* format, va_list& arguments, int (*on_error)(FormatError)) {
  BufferSink sink{buffer, size == 0 ? 0 : size - 1};
  FormatError error = kFormatOk;
  const int length =
      gen_doformat(&sink, size == 0 ? nullptr : gen_snprintf_putc, format, arguments, on_error ? &error : nullptr);
  if (size != 0) *sink.next = '\0';
  return on_error && error != kFormatOk ? on_error(error) : length;
}

int gen_vsnprintf(char* buffer, size_t size, const char* format, va_list arguments) {
  return gen_vsnprintf_ex(buffer, size, format, VaCopy(arguments), nullptr);
}

int gen_snprintf(char* buffer, size_t size, const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  return gen_vsnprintf_ex(buffer, size, format, arguments, nullptr);
}

void gen_dump_stack(uint64_t* out, const char* /*reason*/) {
  if (out) *out = 0;
}
