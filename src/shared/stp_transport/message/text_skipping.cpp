// Stepping over the values of a text body without decoding them.
//
// A search passes over a large array once for each record round it, so runs of plain numbers are left to strcspn.
#include "shared/stp_transport/message/text_skipping.h"

#include <cstring>
#include <string>

#include "shared/stp_transport/stp_message.h"

namespace {

const char* find_any(const char* position, const char* characters) {
  return position + std::strcspn(position, characters);
}

const char* skip_past(const char* position, char character) {
  while (*position && *position != character) ++position;
  return *position ? STPMessage::skipSpaces(position + 1) : position;
}

const char* end_of_bare_value(const char* position) {
  while (*position != '\0' && *position != ' ' && *position != ']' && *position != '}') ++position;
  return position;
}

// From the opening quote to just after the closing one.
const char* skip_string(const char* position) {
  for (++position; *position; ++position) {
    if (*position == '"') return position + 1;
    if (*position == '\\' && (position[1] == '"' || position[1] == '\\')) ++position;
  }
  return position;
}

// From between two elements of an array, passes the plain ones. Stops at the "]", at the end of the text, or at an
// element that begins with punctuation.
const char* skip_plain_elements(const char* start) {
  for (const char* position = start;; ++position) {
    position = find_any(position, "\"([]{}");
    const bool inside_word = position != start && position[-1] != ' ';
    if (!inside_word || *position == '\0' || *position == ']' || *position == '}') return position;
  }
}

size_t count_words(const char* begin, const char* end) {
  if (begin == end) return 0;
  size_t count = *begin != ' ';
  for (const char* position = begin + 1; position != end; ++position) {
    count += static_cast<unsigned>(position[-1] == ' ') & static_cast<unsigned>(position[0] != ' ');
  }
  return count;
}

// Passes a whole string or bare value, or the opening bracket of a record or array, whose closer it appends.
const char* begin_value(const char* position, std::string& closers) {
  while (*position == '(') position = skip_past(position, ')');
  switch (*position) {
    case '\0': return position;
    case '"': return skip_string(position);
    case '{': closers += '}'; return position + 1;
    case '[': closers += ']'; return position + 1;
    default: return end_of_bare_value(position + 1);
  }
}

}  // namespace

const char* STPMessage::skipAsciiValue(const char* position) {
  // The peer chooses how deep values nest, so the open brackets are kept off the call stack.
  std::string closers;
  position = begin_value(position, closers);
  while (!closers.empty() && *position) {
    position = closers.back() == ']' ? skip_plain_elements(position) : find_any(position, "\"[{}");
    if (*position == closers.back()) {
      closers.pop_back();
      ++position;
    } else {
      position = begin_value(position, closers);
    }
  }
  return skipSpaces(position);
}

const char* STPMessage::skipPastColon(const char* position) { return skip_past(position, ':'); }

size_t count_ascii_elements(const char* position) {
  for (size_t count = 0;; ++count) {
    const char* next = skip_plain_elements(position);
    count += count_words(position, next);
    if (*next == ']' || *next == '\0') return count;
    position = STPMessage::skipAsciiValue(next);
  }
}
