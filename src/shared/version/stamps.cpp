#include "shared/version/stamps.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "shared/indgen/byte_order.h"
#include "shared/indgen/strings.h"

namespace {

constexpr std::string_view kMarker = "@(#)";
constexpr std::string_view kAfterMaker = ", ";
constexpr size_t kTextWidth = 379;
constexpr int kBuildWords = 10;

struct Stamp {
  consteval Stamp(std::string_view text, std::string_view blank) {
    std::fill_n(what_string.begin(), kMarker.size() + kTextWidth, ' ');
    std::fill_n(blank_template.begin(), kTextWidth, ' ');
    std::copy(text.begin(), text.end(), std::copy(kMarker.begin(), kMarker.end(), what_string.begin()));
    std::copy(blank.begin(), blank.end(), blank_template.begin());
  }
  consteval explicit Stamp(std::string_view blank) : Stamp(blank, blank) {}

  std::array<char, kMarker.size() + kTextWidth + 1> what_string{};
  std::array<char, kTextWidth + 1> blank_template{};
};

// The build fills in only the product's stamp, so that it stays reproducible.
[[gnu::used]] constexpr Stamp kProduct("ORX, " PRODUCT_VERSION " STM32 Flash Service", "ORX, Version unreleased");
[[gnu::used]] constexpr Stamp kCustomer("[Customer version stamp space]");
[[gnu::used]] constexpr Stamp kBuildDirectory("[Directory]");
[[gnu::used]] constexpr Stamp kVersionControl("[VCInfo]");

// Big-endian, and the last word first.
[[gnu::used]] constexpr std::array<uint32_t, kBuildWords> kBuildStampWords{};

// Hides what the compiler knows about data that may be overwritten after linking.
template <typename T>
const T& as_in_image(const T& data) {
  const T* volatile address = &data;
  return *address;
}

const char* view(const Stamp& stamp, StampKind kind) {
  const char* what_string = as_in_image(stamp).what_string.data();
  if (kind == kStampText) return what_string + kMarker.size();
  if (kind == kStampIfFilled) return gen_stampfilled(what_string, stamp.blank_template.data(), kMarker.size());
  return what_string;
}

}  // namespace

const char* gen_vendorstamp(StampKind kind) {
  if (kind != kStampVersionPart && kind != kStampIfFilled) return view(kProduct, kind);

  const char* what_string = view(kProduct, kStampWhatString);
  const char* end_of_maker = gen_strstr(what_string, kAfterMaker.data());
  if (!end_of_maker) return nullptr;
  const size_t offset = end_of_maker + kAfterMaker.size() - what_string;
  return kind == kStampVersionPart ? what_string + offset
                                   : gen_stampfilled(what_string, kProduct.blank_template.data(), offset);
}

const char* gen_customerstamp(StampKind kind) { return view(kCustomer, kind); }

const char* gen_builddirstamp(StampKind kind) { return view(kBuildDirectory, kind); }

const char* gen_vcinfostamp(StampKind kind) { return view(kVersionControl, kind); }

const char* gen_version_whatstring() { return gen_vendorstamp(kStampWhatString); }

const char* gen_stampfilled(const char* stamp, const char* blank_template, size_t offset) {
  const char* text = stamp + kMarker.size();
  for (size_t index = 0; index < kTextWidth; ++index) {
    if (text[index] == '\0' && (blank_template[index] == ' ' || blank_template[index] == '\0')) break;
    if (text[index] != blank_template[index]) return stamp + offset;
  }
  return nullptr;
}

int32_t gen_buildstampword(int n) {
  if (n < 0 || n >= kBuildWords) return -1;
  return static_cast<int32_t>(gen_bswap32(as_in_image(kBuildStampWords)[kBuildWords - 1 - n]));
}
