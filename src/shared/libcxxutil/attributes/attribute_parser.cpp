/*
 * Turns the tokens of an attribute file into changes to a tree of nodes, made as each statement is
 * read, so what came before an error stays in the tree. The loop in parse passes a token to
 * statement, which pairs a name with its operator; operation then moves to another node or reads a
 * value. Two places are kept: the block that braces have opened, and the selection that dots reach
 * from it. A step that fails reports the error and returns false up to the loop, which stops or
 * goes on after skipping the line.
 */
#include "shared/libcxxutil/attributes/attribute_parser.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/numbers.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/preprocessor/scanners.h"
#include "shared/libcxxutil/strings/ut_string.h"
#include "shared/owners/scope_exit.h"

namespace {

// Paths and indents grow with the depth, and the writer recurses.
constexpr int kMaxDepth = 256;

// Only "false" must be the whole word. Files rely on the others matching as prefixes.
std::optional<bool> boolean_value(const char* token) {
  // "none" gives false and "yesterday" true, but "falsely" gives nothing, and assignment then
  // tries it as a number.
  if (gen_strequal(token, "false")) return false;
  for (const char* prefix : {"no", "off"}) {
    if (gen_strcaseprefix(token, prefix)) return false;
  }
  for (const char* prefix : {"on", "true", "yes"}) {
    if (gen_strcaseprefix(token, prefix)) return true;
  }
  return std::nullopt;
}

// The power of two that a suffix multiplies by: "8k" becomes 8 << 10, which is 8192. Another
// character, or the end of the token, leaves the number as it is.
int size_shift(char suffix) {
  switch (ascii_upper(suffix)) {
    case 'K': return 10;
    case 'M': return 20;
    default: return 0;
  }
}

bool is_open(const AttributeNode& node) { return (node.flags & AttributeNode::kBlockOpen) != 0; }

// The attribute that a value goes to. It holds its own name, since the value may stand on a later line.
struct Assignment {
  void store(const char* text) const { adding ? node->appendStr(name, text) : node->setStr(name, text); }

  void store(int32_t number) const {
    // Adding to a number does not sum: a further record of the same name is made, and a lookup by
    // name still finds the first.
    if (adding) return node->addInt32(name, number);
    node->setInt32(name, number);
  }

  void store(int64_t number) const {
    if (adding) return node->addInt64(name, number);
    node->setInt64(name, number);
  }

  void storeItem(const char* text) const { adding ? node->appendToStrList(name, text) : node->setStrList(name, text); }
  void storeItem(int32_t number) const {
    adding ? node->appendToInt32List(name, number) : node->setInt32List(name, number);
  }

  AttributeNode* node = nullptr;
  UTString name;
  bool adding = false;
};

// Each step gives false after it has reported an error.
class Parser {
 public:
  Parser(ut_source_reader& reader, AttributeNode& top, const ParserOptions& options)
      : reader_(reader), options_(options), top_(top), block_{&top} {}

  bool parse() {
    const bool began_open = is_open(top_);
    // A mark left behind would excuse a missing '}' in a later read into that node.
    const ScopeExit close_all([this] {
      while (block_.node != &top_) closeBlock();
    });
    bool clean = true;
    while (const char* token = nextToken()) {
      if (statement(token)) continue;
      if (!options_.keep_going) return false;
      clean = false;
      reader_.skip_line();
    }
    // A top node that was open from the start carries the mark itself, so the mark shows an
    // unclosed brace only in a read that began without it.
    if (!began_open && is_open(*block_.node)) return fail("expected '}'");
    return clean;
  }

 private:
  struct Place {
    AttributeNode* node = nullptr;
    int depth = 0;
  };

  bool statement(const char* token) {
    // A selection lasts for one line: "a . b = 1" takes two calls, and the first moves to a so
    // that b is set there. The first statement on another line starts from the block again.
    if (std::exchange(statement_line_, reader_.line_serial()) != reader_.line_serial()) selection_ = block_;
    if (gen_strequal_exact(token, ";")) return true;
    if (*token == '\0') return fail("");
    // A token that cannot begin a name is the operator itself, as for '}' or for a block without a
    // name.
    if (!ut_is_word_char(*token)) return operation("", token);

    const char* name = *token == '"' ? reader_.unquote_token(token) : token;
    const char* symbol = tokenOnLine();
    return symbol && operation(name, symbol);
  }

  bool operation(const char* name, const char* symbol) {
    if (gen_strprefix(symbol, "+=")) return assignment({selection_.node, name, true});
    switch (*symbol) {
      case '=': return assignment({selection_.node, name, false});
      case '{': return openBlock(name);
      case '}': return closeBlock();
      case '.': return select(name);
      default: return unknownOperator(symbol);
    }
  }

  bool select(const char* name) {
    if (selection_.depth == kMaxDepth) return fail("");
    selection_ = {selection_.node->findOrAddChild(name), selection_.depth + 1};
    // A node reached by a dot has no '}' of its own, so it must not carry the mark; closeBlock
    // passes over it on the way up.
    selection_.node->flags &= ~AttributeNode::kBlockOpen;
    return true;
  }

  bool openBlock(const char* name) {
    if (!select(name)) return false;
    block_ = selection_;
    block_.node->flags |= AttributeNode::kBlockOpen;
    return true;
  }

  // After "a . b {" the block is b and a is unmarked, so one '}' returns to the block that the
  // line stood in. The mark is cleared first, or the loop would not leave b.
  bool closeBlock() {
    if (block_.node == &top_) return fail("unexpected '}'");
    block_.node->flags &= ~AttributeNode::kBlockOpen;
    while (block_.node != &top_ && !is_open(*block_.node)) block_ = {block_.node->parent(), block_.depth - 1};
    selection_ = block_;
    return true;
  }

  bool assignment(Assignment target) {
    if (target.name.empty()) return fail("empty attribute name");
    const char* token = nextToken();
    if (!token) return fail("empty attribute value");

    // Quoted text is tested before the booleans, so a "yes" in quotes stays a str. Flat mode
    // stores even a bare 12 as text.
    if (*token == '"' || options_.flat_mode) {
      target.store(*token == '"' ? reader_.unquote_token(token) : token);
      return true;
    }
    if (*token == '{') return list(target);
    if (const std::optional<bool> truth = boolean_value(token)) {
      target.store(int32_t{*truth});
      return true;
    }
    return number(target, token);
  }

  bool number(const Assignment& target, const char* token) {
    const bool negative = takeMinus(token);
    if (!token) return false;
    const char* end = nullptr;
    const uint64_t digits = gen_strtoull(token, &end, 0);
    if (end == token) return fail("");

    // Read in 32 bits, which saturate, and in 64, which may wrap once scaled: only a number that both agree on is an
    // int32.
    const int shift = options_.size_suffixes ? size_shift(*end) : 0;
    const uint64_t magnitude = digits << shift;
    const uint32_t narrow = static_cast<uint32_t>(std::min<uint64_t>(digits, UINT32_MAX) << shift);
    // Negated while unsigned, where wrapping is defined.
    const uint64_t value = negative ? 0 - magnitude : magnitude;
    // "4096M" has a magnitude of 4294967296 with size suffixes on, but its low 32 bits are 0, so
    // it is stored as an int64. 4294967295 passes as an int32 and is stored as -1, which getInt64
    // can zero-extend back.
    if (magnitude == narrow) {
      target.store(static_cast<int32_t>(value));
    } else {
      target.store(static_cast<int64_t>(value));
    }
    return true;
  }

  bool list(Assignment& target) {
    const char* token = tokenOnLine();
    if (!token) return false;
    // The first element settles the kind for the whole list.
    const bool numbers = options_.int_lists && *token != '"';
    const auto item = [&](const char* complaint) {
      return numbers ? numberItem(target, token, complaint) : textItem(target, token);
    };
    if (!item("expected an integer or string")) return false;

    // With '=' the first item replaces the old value; those after it must append, or each would
    // replace the one before.
    target.adding = true;
    while (gen_strequal_exact(token = nextToken(), ",")) {
      token = tokenOnLine();
      if (!token || !item("expected an integer")) return false;
    }
    return gen_strequal_exact(token, "}") || fail("expected '}'");
  }

  bool textItem(const Assignment& target, const char* token) {
    const char* text = reader_.unquote_token(token);
    if (!text) return fail("expected a string");
    target.storeItem(text);
    return true;
  }

  bool numberItem(const Assignment& target, const char* token, const char* complaint) {
    const bool negative = takeMinus(token);
    if (!token) return false;
    const char* end = nullptr;
    const uint32_t magnitude = gen_strtoul(token, &end, 0);
    if (end == token) return fail(complaint);
    target.storeItem(static_cast<int32_t>(negative ? 0 - magnitude : magnitude));
    return true;
  }

  // When the token is a minus sign, replaces it by the result of tokenOnLine.
  bool takeMinus(const char*& token) {
    if (!gen_strequal_exact(token, "-")) return false;
    // May leave the token null with the error already reported, so callers check it before they
    // read digits.
    token = tokenOnLine();
    return true;
  }

  // The input stays ended, although the reader would go on after a failed include.
  const char* nextToken() {
    const char* token = ended_ ? nullptr : reader_.next_token();
    ended_ = !token;
    return token;
  }

  // Null after reporting that there is none.
  const char* tokenOnLine() {
    const char* token = reader_.next_token_on_line();
    if (!token) fail("unexpected end of line");
    return token;
  }

  bool unknownOperator(const char* symbol) {
    UTString message;
    message.format("unknown operator sequence \"%.2s\" ", symbol);
    return fail(message.c_str());
  }

  bool fail(const char* message) {
    gen_error("%s: parse error: %s", reader_.location(), message);
    return false;
  }

  ut_source_reader& reader_;
  const ParserOptions& options_;
  AttributeNode& top_;
  Place block_;
  Place selection_;  // The block, or the node below it that dots on this line have led to.
  // Empty at first, so that the first statement counts as a new line and sets selection_, whose
  // node is null until then.
  std::optional<uint64_t> statement_line_;
  bool ended_ = false;
};

}  // namespace

bool parse_attributes(ut_source_reader& reader, AttributeNode& node, const ParserOptions& options) {
  return Parser(reader, node, options).parse();
}
