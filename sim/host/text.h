// The text of a packet: fields such as  bits:0x20 name:"pc" address:{ 0x008000000  } data:(0x2 )[ 0x1 0x2  ]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A text that may be null, which is not the same as empty.
using Text = std::optional<std::string>;

// Writes fields. An empty name writes the value alone, as an element of an array.
class TextWriter {
 public:
  TextWriter& word(std::string_view name, std::string_view word);
  TextWriter& number(std::string_view name, uint32_t value);
  TextWriter& wide(std::string_view name, uint64_t value);
  TextWriter& text(std::string_view name, const Text& value);
  TextWriter& address(std::string_view name, uint64_t value);
  TextWriter& record(std::string_view name, const TextWriter& members);
  TextWriter& list(std::string_view name, size_t count, const TextWriter& elements);

  // A record of "count" and the list "data".
  template <typename Numbers>
  TextWriter& array(std::string_view name, const Numbers& numbers) {
    TextWriter elements;
    for (const uint32_t value : numbers) elements.number("", value);
    return record(name, TextWriter().number("count", numbers.size()).list("data", numbers.size(), elements));
  }

  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// A field, an element of a list, or a whole body. What its kind does not have is 0 or empty.
struct Value {
  std::string name;
  uint64_t number = 0;
  Text text;                      // Of a quoted text or a word.
  std::vector<Value> members;     // Of a record or a body; the elements of a list that are not numbers.
  std::vector<uint64_t> numbers;  // The unnamed numbers of a list or a record.

  // The member of that name, or an empty value.
  const Value& operator[](std::string_view member) const;

  // The members' names, with a blank between them.
  std::string names() const;

  int32_t integer() const { return static_cast<int32_t>(number); }
  bool flag() const { return number != 0; }
  uint64_t address() const { return numbers.empty() ? 0 : numbers.front(); }

  // The elements of what TextWriter::array writes.
  template <typename Element>
  std::vector<Element> array() const {
    const std::vector<uint64_t>& elements = (*this)["data"].numbers;
    return {elements.begin(), elements.end()};
  }
};

// Nothing unless the text is well formed, with every count equal to the number of elements that it announces.
std::optional<Value> parse_fields(std::string_view text);

}  // namespace sim
