// The reader's upper half: from lines, through macros, to tokens.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "shared/indgen/strings.h"
#include "shared/libcxxutil/preprocessor/quoting.h"
#include "shared/libcxxutil/preprocessor/scanners.h"
#include "shared/libcxxutil/preprocessor/source_reader.h"
#include "shared/owners/scope_exit.h"

namespace {

// Inside strings, each level of macros is a level of recursion on the host's stack.
constexpr size_t kMaxMacroDepth = 256;

constexpr const char* kMacroRecursion = "macro recursion detected for: \"%s\"";

bool is_one_of(char c, std::string_view characters) { return characters.find(c) != std::string_view::npos; }

// For every token but a string or a macro reference.
const char* plain_token_end(const char* start, bool word_mode) {
  const char first = *start;
  if (word_mode && is_ident_char(first)) return ut_word_end(start);
  if (ut_is_ident_start(first)) return ut_ident_end(start);
  if (ut_isdigit(first)) return ut_number_end(start);
  const bool pair =
      (start[1] == first && is_one_of(first, "&+-|")) || (start[1] == '=' && is_one_of(first, "&+-|%*/^"));
  return start + (pair ? 2 : 1);
}

}  // namespace

ut_source_text::ut_source_text(const UTString& name, const char* contents)
    : macro_name(name), text(contents), cursor(text.c_str()), last_brace(std::strrchr(cursor, '}')) {}

const char* ut_source_text::referenceEnd(const char* position) const {
  // Knowing the last brace spares a line full of unclosed references a search to its end for each.
  const bool closed = position[0] == '$' && position[1] == '{' && last_brace && last_brace > position;
  return closed ? std::strchr(position, '}') : nullptr;
}

bool ut_source_reader::has_token() {
  while (!gave_up()) {
    if (texts_.empty() && (line_only_ || !fill())) break;
    const char*& cursor = texts_.back().cursor;
    cursor = ut_skip_blanks(cursor);
    if (*cursor != '\0' && *cursor != '#') return true;
    texts_.pop_back();
  }
  return false;
}

bool ut_source_reader::at_end_of_line() {
  const ScopedValue stay(line_only_, true);
  return !has_token();
}

const char* ut_source_reader::next_token() {
  while (has_token()) {
    ut_source_text& text = texts_.back();
    const char* start = text.cursor;
    if (*start == '"') return take_string();

    const char* close = text.referenceEnd(start);
    if (!close) return take_text(plain_token_end(start, word_mode_));

    text.cursor = close + 1;
    const std::string_view name(start + 2, close);
    if (!push_macro(name, true)) return keep_token(name);
  }
  return nullptr;
}

const char* ut_source_reader::next_token_on_line() {
  const ScopedValue stay(line_only_, true);
  return next_token();
}

const char* ut_source_reader::next_token_unless(const char* prefix) { return next_token_unless_either(prefix, prefix); }

const char* ut_source_reader::next_token_unless_either(const char* first, const char* second) {
  return has_token() && !cursor_at(first) && !cursor_at(second) ? next_token() : nullptr;
}

bool ut_source_reader::accept(const char* literal) { return accept_either(literal, literal) != 0; }

int ut_source_reader::accept_either(const char* first, const char* second) {
  if (!has_token()) return 0;
  const int which = cursor_at(first) ? 1 : cursor_at(second) ? 2 : 0;
  if (which != 0) texts_.back().cursor += std::strlen(which == 1 ? first : second);
  return which;
}

bool ut_source_reader::expect(const char* literal) {
  const char* token = next_token();
  if (gen_strequal_exact(token, literal)) return true;
  error("expected \"%s\", got \"%s\"", literal, or_empty(token));
  return false;
}

uint32_t ut_source_reader::expect_number() {
  const char* token = or_empty(next_token());
  if (ut_isdigit(*token)) return static_cast<uint32_t>(ut_parse_number(token, nullptr));
  error("expected a number, got \"%s\"", token);
  return 0;
}

const char* ut_source_reader::unquote_token(const char* token) {
  if (tokens_.empty() || token != tokens_.back().data() || *token != '"') return nullptr;
  return ut_unquote(tokens_.back().data(), token);
}

const char* ut_source_reader::read_until(const char* delimiter) {
  if (!has_token()) return nullptr;
  const char* found = std::strstr(texts_.back().cursor, delimiter);
  return found ? take_text(found) : rest_of_text();
}

const char* ut_source_reader::read_until_unless(const char* delimiter, const char* prefix) {
  return has_token() && !cursor_at(prefix) ? read_until(delimiter) : nullptr;
}

const char* ut_source_reader::rest_of_text() {
  return has_token() ? take_text(std::strchr(texts_.back().cursor, '\0')) : nullptr;
}

bool ut_source_reader::cursor_at(const char* prefix) const { return gen_strprefix(texts_.back().cursor, prefix); }

const char* ut_source_reader::take_text(const char* end) {
  return keep_token({std::exchange(texts_.back().cursor, end), end});
}

const char* ut_source_reader::take_string() {
  std::string token = "\"";
  const char* position = texts_.back().cursor + 1;
  while (*position != '\0' && *position != '"') position = copy_string_piece(position, token);
  if (*position == '"') token += *position++;
  texts_.back().cursor = position;
  return keep_token(token);
}

const char* ut_source_reader::copy_string_piece(const char* piece, std::string& out) {
  if (const char* close = texts_.back().referenceEnd(piece)) {
    const std::string_view name(piece + 2, close);
    if (!expand_macro(name, true, out)) out += name;
    return close + 1;
  }
  const bool bare_reference = piece[0] == '$' && piece[1] != '\0' && piece[1] != '{';
  const char* end = bare_reference ? ut_ident_end(piece + 1) : quoted_character_end(piece);
  if (!bare_reference || !expand_macro({piece + 1, end}, false, out)) out.append(piece, end);
  return end;
}

const char* ut_source_reader::keep_token(std::string_view token) {
  return gave_up() ? nullptr : tokens_.emplace_back(token).c_str();
}

bool ut_source_reader::push_macro(std::string_view name, bool report) {
  const UTString key(name.data(), static_cast<int>(name.size()));
  const char* value = preprocessor_.lookup(key, report);
  if (!value) return false;
  const auto is_this_macro = [&](const ut_source_text& text) { return text.macro_name == key; };
  if (texts_.size() > kMaxMacroDepth || std::ranges::any_of(texts_, is_this_macro)) {
    error(kMacroRecursion, key.c_str());
    return false;
  }
  texts_.emplace_back(key, value);
  return true;
}

// Appends a macro's value to a string token, escaped so that the token stays one valid string.
bool ut_source_reader::expand_macro(std::string_view name, bool report, std::string& out) {
  if (!push_macro(name, report)) return false;
  for (const char* position = texts_.back().cursor; *position != '\0';) position = copy_value_piece(position, out);
  texts_.pop_back();
  return true;
}

const char* ut_source_reader::copy_value_piece(const char* piece, std::string& out) {
  if (const char* close = texts_.back().referenceEnd(piece)) {
    if (!expand_macro({piece + 2, close}, false, out)) out.append(piece, close + 1);
    return close + 1;
  }
  if (!is_ident_char(*piece)) return append_escaped_character(out, piece);

  // A number is copied in one piece, or the "x10" of "0x10" would pass for a macro.
  const bool number = ut_isdigit(*piece);
  const char* end = number ? ut_number_end(piece) : ut_ident_end(piece);
  if (number || !expand_macro({piece, end}, false, out)) out.append(piece, end);
  return end;
}

// The input ends, with one error, where the macros have used up the budget.
bool ut_source_reader::gave_up() {
  if (!gave_up_ && preprocessor_.runaway_macro()) {
    gave_up_ = true;
    error(kMacroRecursion, preprocessor_.runaway_macro());
  }
  return gave_up_;
}
