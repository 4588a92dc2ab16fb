#include "shared/mbchar/mbchar.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string_view>

#include "shared/format/format.h"
#include "shared/genout/genout.h"

namespace {

constexpr uint8_t kAssumedLongestCharacter = 8;

constinit uint8_t longest_character = kAssumedLongestCharacter;

struct Boundary {
  int offset = 0;
  int count = 0;
  int length = 0;
};

Boundary find_boundary(const char* text, int limit, MbScanMode mode, bool stop_at_invalid) {
  limit = std::max(limit, 0);
  Boundary at;
  Boundary last_passed;
  while (text[at.offset] != '\0') {
    const int measured = gen_mbcharlen(text + at.offset);
    at.length = std::max(measured, 1);
    if (measured < 1 && stop_at_invalid) break;
    if (at.offset + (mode == kMbCover ? 0 : at.length) > limit) break;
    last_passed = at;
    at.offset += at.length;
    ++at.count;
  }
  if (mode != kMbLast) return at;
  const int length_here = text[at.offset] == '\0' ? 1 : at.length;
  if (at.offset + length_here <= limit) return at;
  if (at.count > 0) return last_passed;
  // Nothing fitted, which only the first character of the text can do.
  GEN_ASSERT(at.offset == 0, "MB_CUR_MAX=%d too small", gen_mbcurmax());
  return at;
}

const char* scan(const char* text, int limit, MbScanMode mode) {
  return gen_mbscan(text, limit, mode, false, nullptr, nullptr, nullptr);
}

int scan_for(int Boundary::*result, const char* text, int limit, MbScanMode mode) {
  return text ? find_boundary(text, limit, mode, false).*result : kMbNullText;
}

}  // namespace

const char* gen_setlocale(int category, const char* locale) {
  const char* result = std::setlocale(category, locale);
  if (locale) longest_character = result ? static_cast<uint8_t>(MB_CUR_MAX) : kAssumedLongestCharacter;
  return result;
}

int gen_mbcurmax() { return longest_character; }

int gen_mbcharlen(const char* position) {
  if (!position) return -1;
  if (*position == '\0') return 0;
  if (!gen_ishighbyte(*position)) return 1;
  // Given room, mblen takes the terminator for the second byte of a character.
  const size_t available = gen_fmt_strnlen(position, 2 * size_t{longest_character});
  return std::clamp(std::mblen(position, available), 1, static_cast<int>(available));
}

int gen_wcslen16(const char16_t* text) { return text ? static_cast<int>(std::u16string_view(text).size()) : 0; }

const char* gen_mbscan(const char* text, int limit, MbScanMode mode, bool stop_at_invalid, int* offset, int* count,
                       int* length) {
  if (!text) return nullptr;
  const Boundary found = find_boundary(text, limit, mode, stop_at_invalid);
  if (offset) *offset = found.offset;
  if (count) *count = found.count;
  if (length) *length = found.length;
  return text + found.offset;
}

const char* gen_mblast(const char* text, int limit) { return scan(text, limit, kMbLast); }
int gen_mblast_off(const char* text, int limit) { return scan_for(&Boundary::offset, text, limit, kMbLast); }
int gen_mblast_count(const char* text, int limit) { return scan_for(&Boundary::count, text, limit, kMbLast); }
int gen_mblast_len(const char* text, int limit) { return scan_for(&Boundary::length, text, limit, kMbLast); }

const char* gen_mbfit(const char* text, int limit) { return scan(text, limit, kMbFit); }
int gen_mbfit_off(const char* text, int limit) { return scan_for(&Boundary::offset, text, limit, kMbFit); }
int gen_mbfit_count(const char* text, int limit) { return scan_for(&Boundary::count, text, limit, kMbFit); }
int gen_mbfit_len(const char* text, int limit) { return scan_for(&Boundary::length, text, limit, kMbFit); }

const char* gen_mbcover(const char* text, int limit) { return scan(text, limit, kMbCover); }
int gen_mbcover_off(const char* text, int limit) { return scan_for(&Boundary::offset, text, limit, kMbCover); }
int gen_mbcover_count(const char* text, int limit) { return scan_for(&Boundary::count, text, limit, kMbCover); }
int gen_mbcover_len(const char* text, int limit) { return scan_for(&Boundary::length, text, limit, kMbCover); }
