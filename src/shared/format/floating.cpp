#include "shared/format/floating.h"

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <span>
#include <string_view>

#include "shared/format/decimal_digits.h"
#include "shared/indgen/characters.h"

namespace {

constexpr int kDefaultPrecision = 6;
constexpr int kLowestFixedExponent = -3;  // Of %g, counted as gen_dtoa_digits does: 0.0001 is the last fixed value.

constexpr int kFractionBits = 52;
constexpr int kFractionHexDigits = kFractionBits / 4;
constexpr uint64_t kHiddenBit = uint64_t{1} << kFractionBits;
constexpr int kExponentBias = 1023;

const char* decimal_point() { return std::localeconv()->decimal_point; }

std::span<char> after_sign(FloatText& text) { return std::span(text).subspan(text[0] == '\0' ? 0 : 1); }

std::string_view without_trailing_zeros(std::string_view digits) {
  while (digits.ends_with('0')) digits.remove_suffix(1);
  return digits;
}

struct DecimalForm {
  bool fixed = false;
  int64_t precision = 0;  // The fixed form of %g may go a few digits beyond the record's.
  bool trim_zeros = false;
};

DecimalForm choose_form(const gen_fmtspec& spec, double value) {
  const int precision = spec.hasPrecision() ? spec.precision : kDefaultPrecision;
  const char letter = ascii_lower(spec.conversion);
  if (letter != 'g') return {letter == 'f', precision, false};

  const int significant = std::max(precision, 1);
  std::array<char, kDigitBufferSize> digits{};
  int exponent = gen_dtoa_digits(digits.data(), value, significant, false, spec.long_double);
  if (exponent < kLowestFixedExponent || exponent > significant) return {false, significant - 1, !spec.alternate};
  if (value == 0) exponent = 1;
  return {true, int64_t{significant} - exponent, !spec.alternate};
}

// A run of `count` digits, which goes on in zeros where the text ends.
struct DigitRun {
  const char* text = "";
  int64_t count = 0;
};

// A decimal number between its sign and its padding.
struct DecimalLayout {
  int64_t length() const {
    return whole.count + static_cast<int>(point.size()) + fraction_zeros + fraction.count + exponent_length;
  }

  void emit(const gen_fmtspec& spec) const {
    gen_fmt_zerofill(whole.text, whole.count, spec.user_data, spec.output);
    emit_text(spec, point);
    gen_fmt_repeat(spec, '0', fraction_zeros);
    gen_fmt_zerofill(fraction.text, fraction.count, spec.user_data, spec.output);
    emit_text(spec, exponent.data());
  }

  DigitRun whole{"0", 1};
  std::string_view point;
  int fraction_zeros = 0;
  DigitRun fraction;
  std::array<char, sizeof("e+308")> exponent{};
  int exponent_length = 0;
};

DecimalLayout lay_out(char* digits, const gen_fmtspec& spec, double value) {
  const DecimalForm form = choose_form(spec, value);
  const int exponent =
      gen_dtoa_digits(digits, value, form.precision + (form.fixed ? 0 : 1), form.fixed, spec.long_double);
  const int before_point = form.fixed ? exponent : 1;

  DecimalLayout layout;
  if (before_point > 0) layout.whole = {digits, before_point};
  layout.fraction_zeros = static_cast<int>(std::clamp<int64_t>(-before_point, 0, form.precision));
  layout.fraction = {digits + gen_fmt_strnlen(digits, std::max(before_point, 0)),
                     form.precision - layout.fraction_zeros};
  if (form.trim_zeros) {
    const std::string_view fraction(layout.fraction.text, gen_fmt_strnlen(layout.fraction.text, layout.fraction.count));
    layout.fraction.count = static_cast<int64_t>(without_trailing_zeros(fraction).size());
  }
  if (layout.fraction_zeros + layout.fraction.count > 0 || spec.alternate) layout.point = decimal_point();
  if (!form.fixed) {
    layout.exponent_length = gen_snprintf(layout.exponent.data(), layout.exponent.size(), "%c%+.2d",
                                          gen_isupper(spec.conversion) ? 'E' : 'e', value == 0 ? 0 : exponent - 1);
  }
  return layout;
}

}  // namespace

int gen_fmt_double(const gen_fmtspec& spec, va_list& arguments) {
  return gen_fmt_float(spec, va_arg(arguments, double));
}

int gen_fmt_float(gen_fmtspec spec, double value) {
  FloatText text{};
  if (gen_fmt_infnan(text, spec, value)) {
    spec.precision = 0;  // Having a precision rules out padding with zeros.
    spec.alternate = false;
    return gen_fmt_field(spec, text.data());
  }
  return ascii_lower(spec.conversion) == 'a' ? gen_fmt_hexfloat(text, spec, value)
                                             : gen_fmt_decfloat(text, spec, value);
}

bool gen_fmt_infnan(FloatText& text, const gen_fmtspec& spec, double value) {
  text.fill('\0');
  text[0] = std::signbit(value) && !std::isnan(value) ? '-' : spec.sign;
  if (std::isfinite(value)) return false;

  const std::string_view word = std::isnan(value) ? "nan" : "inf";
  std::ranges::transform(word, after_sign(text).begin(), gen_isupper(spec.conversion) ? ascii_upper : ascii_lower);
  return true;
}

int gen_fmt_decfloat(FloatText& text, const gen_fmtspec& spec, double value) {
  const std::string_view sign(text.data(), text[0] == '\0' ? 0 : 1);
  const DecimalLayout layout = lay_out(after_sign(text).data(), spec, value);
  return emit_padded(spec, {.sign = sign}, layout.length(), [&] { layout.emit(spec); });
}

int gen_fmt_hexfloat(FloatText& text, gen_fmtspec spec, double value) {
  const auto bits = std::bit_cast<uint64_t>(std::fabs(value));
  const int biased_exponent = static_cast<int>(bits >> kFractionBits);
  const int exponent = bits == 0 ? 0 : std::max(biased_exponent, 1) - kExponentBias;
  const int shown = spec.hasPrecision() ? std::min(spec.precision, kFractionHexDigits) : kFractionHexDigits;

  // Adding half of the last digit shown rounds; a carry makes the leading digit 2.
  uint64_t mantissa = bits % kHiddenBit + (biased_exponent == 0 ? 0 : kHiddenBit);
  mantissa += (kHiddenBit >> (4 * shown)) / 2;

  const bool upper = gen_isupper(spec.conversion);
  std::array<char, kFractionHexDigits + 1> digits{};
  gen_snprintf(digits.data(), digits.size(), upper ? "%.*llX" : "%.*llx", kFractionHexDigits, mantissa % kHiddenBit);
  std::string_view fraction(digits.data(), shown);
  if (!spec.hasPrecision()) fraction = without_trailing_zeros(fraction);

  const std::span<char> body = after_sign(text);
  gen_snprintf(body.data(), body.size(), "%llu%s%.*s%c%+d", mantissa / kHiddenBit,
               fraction.empty() && !spec.alternate ? "" : decimal_point(), static_cast<int>(fraction.size()),
               fraction.data(), upper ? 'P' : 'p', exponent);

  // From here on it is laid out like "%#x".
  if (spec.hasPrecision()) spec.inserted_zeros = spec.precision - shown;
  spec.precision = kNoPrecision;
  spec.alternate = true;
  spec.conversion = upper ? 'X' : 'x';
  return gen_fmt_field(spec, text.data());
}

void gen_fmt_zerofill(const char* text, int64_t count, void* user_data, gen_fmt_putc output) {
  if (!output) return;
  for (; count > 0; --count) output(*text == '\0' ? '0' : *text++, user_data);
}
