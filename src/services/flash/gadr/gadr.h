// A target address of up to 64 bits.
//
// One process-wide mode says how much of an address counts. In the two 16-bit modes the low half is a segment (bits 16
// to 31) and an offset (bits 0 to 15), and arithmetic works on the offset alone. Comparisons are unsigned. All ones is
// the invalid address; only scaling, alignment and the ..._if_valid functions treat it specially. A function that
// reports an error or a warning goes on with the fallback that it names.
//
// Ranges are in range.h, printing and parsing in text.h.
#pragma once

#include <concepts>
#include <cstdint>

struct gadr {
  constexpr gadr() = default;
  constexpr explicit gadr(uint32_t value) : lo(value) {}
  constexpr explicit gadr(uint64_t value) : lo(static_cast<uint32_t>(value)), hi(static_cast<uint32_t>(value >> 32)) {}

  uint32_t lo = 0;
  uint32_t hi = 0;
};

inline constexpr gadr kInvalidGadr{UINT64_MAX};

constexpr uint64_t gadr_to_u64(gadr a) { return uint64_t{a.hi} << 32 | a.lo; }
constexpr gadr& gadr_set_zero(gadr& a) { return a = gadr(); }
constexpr gadr& gadr_set_invalid(gadr& a) { return a = kInvalidGadr; }

constexpr uint16_t gadr_offset(gadr a) { return static_cast<uint16_t>(a.lo); }
constexpr uint16_t gadr_segment(gadr a) { return static_cast<uint16_t>(a.lo >> 16); }

// ---- The mode

// Any other value can be stored, and works like kGadr32Bit.
enum gadr_mode : int32_t { kGadr16Bit = 0, kGadr16Bit16Seg = 1, kGadr32Bit = 2, kGadr64Bit = 3 };

// kGadr32Bit at load.
extern gadr_mode gadr_current_mode;

// Returns the previous mode.
gadr_mode gadr_set_mode(gadr_mode mode);
inline gadr_mode gadr_get_mode() { return gadr_current_mode; }
inline bool gadr_mode_is_16bit() { return gadr_current_mode == kGadr16Bit; }
inline bool gadr_mode_is_16bit_16seg() { return gadr_current_mode == kGadr16Bit16Seg; }
inline bool gadr_mode_is_32bit() { return gadr_current_mode == kGadr32Bit; }
inline bool gadr_mode_is_64bit() { return gadr_current_mode == kGadr64Bit; }

// An unknown mode is reported as an error and gives "unknown".
const char* adr_name_from_mode(gadr_mode mode);

// A mode's encoding is its address size in bytes, with its segment size from bit 5. What is unknown is reported as an
// error and stands for kGadr32Bit.
uint8_t gadr_encoding_from_mode(gadr_mode mode);
gadr_mode gadr_mode_from_encoding(uint8_t encoding);
gadr_mode gadr_get_mode_for_adr_byte_size(int address_bytes, int segment_bytes);

// The bits that comparisons see: the offset, the low half in both middle modes, or all.
uint64_t gadr_mode_mask();

// In 64-bit mode, extends bit 31 into a high half of 0.
void gadr_sign_extend(gadr& a);

// Whether the address fits the mode. If not, clears its high half and, when asked, warns.
bool gadr_check_format(gadr& a, bool report);

// ---- Tests and comparisons

bool gadr_is_invalid(gadr a);
bool gadr_is_zero(gadr a);
inline bool gadr_is_valid(gadr a) { return !gadr_is_invalid(a); }
inline bool gadr_is_nonzero(gadr a) { return !gadr_is_zero(a); }

// Not each other's opposite: in the 16-bit modes, offset 0 in another segment than 0 is neither.
bool gadr_is_zero_or_invalid(gadr a);
bool gadr_is_nonzero_valid(gadr a);

// -1, 0 or 1. A number is taken whole, whatever the mode.
int gadr_compare(gadr a, gadr b);
int gadr_compare_u64(gadr a, uint64_t n);
inline int gadr_compare_u32(gadr a, uint32_t n) { return gadr_compare_u64(a, n); }

inline bool operator==(gadr a, gadr b) { return gadr_compare(a, b) == 0; }
inline bool operator<(gadr a, gadr b) { return gadr_compare(a, b) < 0; }
inline bool operator<=(gadr a, gadr b) { return gadr_compare(a, b) <= 0; }
inline bool operator<(gadr a, uint32_t n) { return gadr_compare_u32(a, n) < 0; }
inline bool operator<=(gadr a, uint32_t n) { return gadr_compare_u32(a, n) <= 0; }

// Below 64-bit mode these go by the low halves, and the copies get a high half of 0; 16-bit mode also reports an error.
// A tie gives b, except that the maximum in 64-bit mode gives a.
gadr gadr_min(gadr a, gadr b);
gadr gadr_max(gadr a, gadr b);
const gadr& gadr_min_ref(const gadr& a, const gadr& b);
const gadr& gadr_max_ref(const gadr& a, const gadr& b);

// ---- Arithmetic, which wraps at the mode's width

// These store a new address in `r` and return it. Bits that the mode does not see become 0. A segment stays a's, plus
// or minus that of an address operand, and takes no carry.
gadr& gadr_add(gadr& r, gadr a, gadr b);
gadr& gadr_sub(gadr& r, gadr a, gadr b);
gadr& gadr_add_u64(gadr& r, gadr a, uint64_t n);
inline gadr& gadr_sub_u64(gadr& r, gadr a, uint64_t n) { return gadr_add_u64(r, a, -n); }
inline gadr& gadr_add_int(gadr& r, gadr a, int32_t n) { return gadr_add_u64(r, a, static_cast<uint64_t>(n)); }
inline gadr& gadr_sub_int(gadr& r, gadr a, int32_t n) { return gadr_sub_u64(r, a, static_cast<uint64_t>(n)); }

// These change only the offset, the low half or the whole, as the mode says. A signed number is sign-extended.
gadr& operator+=(gadr& a, gadr b);
gadr& operator+=(gadr& a, std::integral auto n) { return a += gadr(static_cast<uint64_t>(n)); }
gadr& operator-=(gadr& a, std::integral auto n) { return a += -static_cast<uint64_t>(n); }
gadr operator++(gadr& a, int);
gadr operator--(gadr& a, int);
void gadr_add_if_valid(gadr& a, gadr b);
void gadr_add_int_if_valid(gadr& a, int32_t n);
inline gadr operator+(gadr a, gadr b) { return a += b; }
inline gadr operator+(gadr a, int32_t n) { return a += n; }
inline gadr operator+(gadr a, uint32_t n) { return a += n; }
inline gadr operator-(gadr a, int32_t n) { return a -= n; }
inline gadr operator-(gadr a, uint32_t n) { return a -= n; }

// Subtracting an address works like gadr_sub.
inline gadr& operator-=(gadr& a, gadr b) { return gadr_sub(a, a, b); }
inline gadr operator-(gadr a, gadr b) { return a -= b; }

// With a 64-bit number these ignore the mode.
constexpr gadr operator+(gadr a, uint64_t n) { return gadr(gadr_to_u64(a) + n); }
constexpr gadr operator-(gadr a, uint64_t n) { return gadr(gadr_to_u64(a) - n); }
constexpr gadr operator+(gadr a, int64_t n) { return a + static_cast<uint64_t>(n); }
constexpr gadr operator-(gadr a, int64_t n) { return a - static_cast<uint64_t>(n); }

// So do these. A number acts on the low half only.
constexpr gadr& operator&=(gadr& a, gadr b) { return a = gadr(gadr_to_u64(a) & gadr_to_u64(b)); }
constexpr gadr& operator|=(gadr& a, gadr b) { return a = gadr(gadr_to_u64(a) | gadr_to_u64(b)); }
constexpr gadr& operator&=(gadr& a, uint32_t n) { return a &= gadr(~uint64_t{UINT32_MAX} | n); }
constexpr gadr& operator|=(gadr& a, uint32_t n) { return a |= gadr(n); }
constexpr gadr operator&(gadr a, uint32_t n) { return a &= n; }

// a - b. In the 16-bit modes that of the offsets, as a signed 16-bit number. The wide form is never negative in 32-bit
// mode.
int32_t gadr_diff(gadr a, gadr b);
int64_t gadr_diff64(gadr a, gadr b);

// Multiply and divide a valid address; a factor of 0 or 1 changes nothing. 32-bit mode also clears the high half.
// 64-bit mode rounds the factor down to a power of two, and scales the invalid address like any other.
void gadr_scale_up(gadr& a, uint32_t factor);
void gadr_scale_down(gadr& a, uint32_t factor);

// Scale by 2^n. A negative n changes nothing.
gadr operator<<(gadr a, int n);
gadr operator>>(gadr a, int n);

// Round a valid address to a multiple of n; 0 changes nothing. Rounding down sees at most the low half. Rounding up
// masks, and warns when n is no power of two.
void gadr_align_down(gadr& a, uint32_t n);
void gadr_align_up(gadr& a, uint32_t n);
