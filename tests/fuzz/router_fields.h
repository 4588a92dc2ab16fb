// Bodies of binary ServiceRouter fields, built from fuzzed input, for the router fuzzer.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "services/servicerouter_proxy/protocol/tags.h"
#include "shared/stp_transport/stp_message.h"

namespace router_fuzzing {

// A field that a message's schema names at its top level, and whether it holds a list ("name:{count:... data:...}").
struct SchemaField {
  uint32_t tag = 0;
  bool list = false;
};

inline uint32_t tag_number(std::string_view name) {
  const auto found = std::ranges::find(kRouterTagNames, name);
  return static_cast<uint32_t>(found - std::begin(kRouterTagNames));
}

inline std::vector<SchemaField> top_level_fields(std::string_view schema) {
  std::vector<SchemaField> fields;
  int depth = 0;
  size_t name_start = 0;
  for (size_t i = 0; i < schema.size(); ++i) {
    const char c = schema[i];
    if (c == '{' || c == '[' || c == '(') ++depth;
    if (c == '}' || c == ']' || c == ')') --depth;
    if (depth == 0 && c == ' ') name_start = i + 1;
    if (depth == 0 && c == ':') {
      const bool list = i + 1 < schema.size() && schema[i + 1] == '{';
      fields.push_back({tag_number(schema.substr(name_start, i - name_start)), list});
    }
  }
  return fields;
}

// A body of binary fields, built from the input: a tag word (tag number and type code), then the value, whose length
// word is sometimes a lie. Structures nest, so that lists and records are decoded too, which the mutations of raw
// bytes seldom reach: the tag number stands in the upper bits of its word.
class FieldWriter {
 public:
  explicit FieldWriter(FuzzedDataProvider& data) : data_(data) {}

  std::string body() {
    fields(0);
    return std::move(bytes_);
  }

  // Mostly the fields that the message's schema names, in its order, each with any type; lists as lists.
  std::string body(std::string_view schema) {
    for (const SchemaField& named : top_level_fields(schema)) {
      if (data_.ConsumeIntegralInRange(0, 7) == 0) anyField(0);
      if (data_.ConsumeIntegralInRange(0, 7) == 0) continue;
      if (named.list && data_.ConsumeBool()) {
        list(named.tag);
      } else {
        field(0, named.tag);
      }
    }
    return std::move(bytes_);
  }

 private:
  static constexpr uint8_t kTypes[] = {STP_BT_STRING, STP_BT_INT8,   STP_BT_INT16, STP_BT_INT32,
                                       STP_BT_INT64,  STP_BT_STRUCT, STP_BT_ARRAY};
  static constexpr int kMaxDepth = 4;
  static constexpr size_t kMaxFields = 16;
  static constexpr size_t kMaxText = 64;

  void fields(int depth) {
    for (size_t n = 0; n < kMaxFields && data_.remaining_bytes() > 0 && data_.ConsumeBool(); ++n) anyField(depth);
  }

  // A field under any name the client knows, or none.
  void anyField(int depth) {
    // Lists hold two counts and their entries under `data`: give those names the odds that they need.
    static constexpr RouterTag kListTags[] = {"count", "data"};
    field(depth, data_.ConsumeBool() ? data_.PickValueInArray(kListTags).number()
                                     : data_.ConsumeIntegralInRange<uint32_t>(0, std::size(kRouterTagNames)));
  }

  // A list's two counts, which may disagree with each other and with its entries, and the entries.
  void list(uint32_t tag) {
    static constexpr RouterTag kCount = "count", kData = "data";
    word(tag << 8 | STP_BT_STRUCT);
    withLength([&] {
      const uint32_t entries = data_.ConsumeIntegralInRange<uint32_t>(0, 8);
      for (int i = 0; i < 2; ++i) {
        word(kCount.number() << 8 | STP_BT_INT32);
        word(data_.ConsumeBool() ? entries : number());
      }
      for (uint32_t i = 0; i < entries; ++i) field(1, kData.number());
    });
  }

  void field(int depth, uint32_t tag) {
    const uint8_t type = data_.ConsumeBool() ? data_.PickValueInArray(kTypes) : data_.ConsumeIntegral<uint8_t>();
    word(tag << 8 | type);
    switch (type) {
      case STP_BT_STRING: return withLength([&] { text(); });
      case STP_BT_STRUCT:
        return withLength([&] {
          if (depth < kMaxDepth) fields(depth + 1);
        });
      case STP_BT_ARRAY: return withLength([&] { numbers(); });
      case STP_BT_INT64: word(number()); [[fallthrough]];
      default: word(number());
    }
  }

  // Writes the contents after a length word that is true, unless the input says otherwise.
  template <typename Contents>
  void withLength(Contents contents) {
    const size_t mark = bytes_.size();
    word(0);
    contents();
    const uint32_t length =
        data_.ConsumeBool() ? static_cast<uint32_t>(bytes_.size() - mark - 4) : data_.ConsumeIntegral<uint32_t>();
    std::memcpy(bytes_.data() + mark, &length, sizeof length);
  }

  void text() {
    bytes_ += data_.ConsumeRandomLengthString(kMaxText);
    bytes_.resize((bytes_.size() + 4) / 4 * 4, '\0');
  }

  void numbers() {
    const uint32_t count = data_.ConsumeIntegralInRange<uint32_t>(0, 8);
    word(data_.ConsumeBool() ? count : data_.ConsumeIntegral<uint32_t>());
    for (uint32_t i = 0; i < count; ++i) word(data_.ConsumeIntegral<uint32_t>());
  }

  // Counts and route numbers are mostly small.
  uint32_t number() {
    return data_.ConsumeBool() ? data_.ConsumeIntegralInRange<uint32_t>(0, 16) : data_.ConsumeIntegral<uint32_t>();
  }

  void word(uint32_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }

  FuzzedDataProvider& data_;
  std::string bytes_;
};

}  // namespace router_fuzzing
