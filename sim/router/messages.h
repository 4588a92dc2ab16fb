// The ServiceRouter protocol as the router knows it.
//
// Its tag list and its table of received messages begin with entries that no plugin has. So every number differs from a
// plugin's own, and a plugin that ignores the negotiation is misunderstood.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/stp_transport/stp_specclass.h"

namespace sim {

// A number, a text, or a list of values; a record is the list of its members. The default reads as 0, null and empty.
struct Value {
  Value() = default;
  Value(uint64_t number) : number(number) {}
  Value(std::string text) : text(std::move(text)) {}
  Value(std::vector<Value> items) : items(std::move(items)) {}

  uint32_t u32() const { return static_cast<uint32_t>(number); }

  uint64_t number = 0;
  std::optional<std::string> text;
  std::vector<Value> items;
};

// The fields of a message, in their order.
using Values = std::vector<Value>;

struct Message {
  const Value& operator[](const std::string& field) const { return fields.at(field); }

  std::string name;
  std::map<std::string, Value> fields;
  std::string description;  // As in: ReleaseRN rn=7
};

// The tables to negotiate with, less the received message `left_out`. They are built on the first call.
const STPProtocol& router_side(std::string_view left_out);

Message decode_message(const STPMessageSpec& row, STPMessage& packet, const int32_t* tag_map);

// Writes the fields of a row: those after the "|" when it has one.
void encode_values(const STPMessageSpec& row, const Values& values, STPMessage& packet);

// The fields of a row from words: numbers, texts or "null", and lists with commas between their entries or "none".
Values parse_values(const STPMessageSpec& row, const std::vector<std::string>& words);

std::vector<std::string> split(std::string_view text, char separator);

}  // namespace sim
