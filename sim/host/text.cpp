#include "sim/host/text.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace sim {
namespace {

constexpr int kHex = 16;

std::string hex(uint64_t value, size_t least_digits) {
  char digits[16];
  const size_t count = std::to_chars(std::begin(digits), std::end(digits), value, kHex).ptr - digits;
  return std::string("0x").append(least_digits - std::min(count, least_digits), '0').append(digits, count);
}

// Each function returns false at the first thing that is out of place.
class Parser {
 public:
  explicit Parser(std::string_view text) : rest_(text) {}

  // Reads members up to and including `closing`; for "", up to the end.
  bool members(Value& parent, std::string_view closing) {
    while (true) {
      while (take(" ")) continue;
      if (closing.empty() ? rest_.empty() : take(closing)) return true;
      if (!member(parent)) return false;
    }
  }

 private:
  bool take(std::string_view token) {
    if (!rest_.starts_with(token)) return false;
    rest_.remove_prefix(token.size());
    return true;
  }

  std::string_view identifier() {
    const auto is_part = [](char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    const std::string_view word(rest_.begin(), std::find_if_not(rest_.begin(), rest_.end(), is_part));
    rest_.remove_prefix(word.size());
    return word;
  }

  bool member(Value& parent) {
    if (take("0x")) return digits(parent.numbers.emplace_back()) && take(" ");
    Value& child = parent.members.emplace_back();
    child.name = identifier();
    return (child.name.empty() || take(":")) && value(child) && take(" ");
  }

  bool value(Value& value) {
    if (take("0x")) return digits(value.number);
    if (take("\"")) return quoted(value.text.emplace());
    if (take("{ ")) return record(value);
    if (take("(0x")) return list(value);
    const std::string_view word = identifier();
    if (word != "null") value.text = word;
    return !word.empty();
  }

  bool digits(uint64_t& number) {
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), number, kHex);
    rest_.remove_prefix(end - rest_.data());
    return error == std::errc();
  }

  bool quoted(std::string& text) {
    while (!take("\"")) {
      if (take("\\n")) {
        text += '\n';
        continue;
      }
      take("\\");
      if (rest_.empty()) return false;
      text += rest_.front();
      rest_.remove_prefix(1);
    }
    return true;
  }

  bool record(Value& record) {
    if (!members(record, "}")) return false;
    return record.names() != "count data" || record["count"].number == record["data"].numbers.size();
  }

  bool list(Value& list) {
    uint64_t count = 0;
    return digits(count) && take(" )[ ") && members(list, "]") && count == list.numbers.size() + list.members.size();
  }

  std::string_view rest_;
};

}  // namespace

TextWriter& TextWriter::word(std::string_view name, std::string_view word) {
  if (!name.empty()) text_.append(name).append(":");
  text_.append(word).append(" ");
  return *this;
}

TextWriter& TextWriter::number(std::string_view name, uint32_t value) { return word(name, hex(value, 1)); }

TextWriter& TextWriter::wide(std::string_view name, uint64_t value) { return word(name, hex(value, 9)); }

TextWriter& TextWriter::text(std::string_view name, const Text& value) {
  if (!value) return word(name, "null");
  std::string quoted = "\"";
  for (const char c : *value) {
    if (c == '"' || c == '\\' || c == '\n') quoted += '\\';
    quoted += c == '\n' ? 'n' : c;
  }
  return word(name, quoted + '"');
}

TextWriter& TextWriter::address(std::string_view name, uint64_t value) {
  return record(name, TextWriter().wide("", value));
}

TextWriter& TextWriter::record(std::string_view name, const TextWriter& members) {
  return word(name, "{ " + members.str() + " }");
}

TextWriter& TextWriter::list(std::string_view name, size_t count, const TextWriter& elements) {
  return word(name, "(" + hex(count, 1) + " )[ " + elements.str() + " ]");
}

const Value& Value::operator[](std::string_view member) const {
  static const Value kAbsent;
  const auto found = std::ranges::find(members, member, &Value::name);
  return found == members.end() ? kAbsent : *found;
}

std::string Value::names() const {
  std::string names;
  for (const Value& member : members) names.append(names.empty() ? "" : " ").append(member.name);
  return names;
}

std::optional<Value> parse_fields(std::string_view text) {
  Value body;
  if (!Parser(text).members(body, "")) return std::nullopt;
  return body;
}

}  // namespace sim
