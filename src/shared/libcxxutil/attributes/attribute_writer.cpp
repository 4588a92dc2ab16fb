#include "shared/libcxxutil/attributes/attribute_writer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/escape.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/preprocessor/quoting.h"
#include "shared/libcxxutil/preprocessor/scanners.h"

namespace {

constexpr const char* kIndentStep = "    ";

// A stream read in text mode on Windows ends at this byte, so it is written as an escape.
constexpr char kTextModeEnd = '\x1A';
constexpr std::string_view kTextModeEndEscape = "\\x1a";

// What gen_dquote's quotes cannot carry: a line break ends the line that the name begins, and kTextModeEnd the file.
constexpr std::string_view kUnwritableInNames = "\n\r\x1A";

// A str value between double quotes, as ut_quote writes it but for kTextModeEnd. The caller frees it.
char* quoted_text(const char* text) {
  std::string quoted = "\"";
  while (*text) {
    if (*text == kTextModeEnd) {
      quoted += kTextModeEndEscape;
      ++text;
    } else {
      text = append_escaped_character(quoted, text);
    }
  }
  quoted += '"';
  return new_library_string(quoted);
}

// A name that needs quotes takes gen_dquote's, unless only a value's escapes can carry it.
GenString written_name(const char* name) {
  const std::string_view view(name);
  if (std::ranges::all_of(view, is_ident_char)) return GenString(gen_strdup(name));
  return GenString(view.find_first_of(kUnwritableInNames) == std::string_view::npos ? gen_dquote(name)
                                                                                    : quoted_text(name));
}

class Writer {
 public:
  Writer(std::FILE* stream, const ut_simple_preprocessor_hooks* hooks) : stream_(stream), hooks_(hooks) {}

  // `outer_indent` is null for the root, which has no braces.
  void nested(const AttributeNode& node, const char* outer_indent) {
    ut_hooks_on_write(hooks_, stream_, outer_indent, false);
    if (outer_indent) gen_fprintf(stream_, "%s%s {\n", outer_indent, written_name(node.name()).get());

    const std::string indent = outer_indent ? std::string(outer_indent) + kIndentStep : "";
    for (const AttributeRecord* record = node.firstAttribute(); record; record = node.nextAttribute(record)) {
      gen_fprintf(stream_, "%s%s = ", indent.c_str(), written_name(record->name.get()).get());
      value(record->value, false);
    }
    for (const AttributeNode* child = node.firstChild(false); child; child = child->nextSibling(false)) {
      nested(*child, indent.c_str());
    }
    if (outer_indent) gen_fprintf(stream_, "%s}\n", outer_indent);
  }

  // `parent_path` is null for the root.
  void flat(const AttributeNode& node, const char* parent_path) {
    ut_hooks_on_write(hooks_, stream_, parent_path, true);
    const std::string path = is_null_or_empty(parent_path) ? node.name() : std::string(parent_path) + '.' + node.name();
    for (const AttributeRecord* record = node.firstAttribute(); record; record = node.nextAttribute(record)) {
      gen_fprintf(stream_, "%s%s%s=", path.c_str(), path.empty() ? "" : ".", record->name.get());
      value(record->value, true);
    }
    for (const AttributeNode* child = node.firstChild(false); child; child = child->nextSibling(false)) {
      flat(*child, path.c_str());
    }
  }

 private:
  // Ends the line.
  void value(const AttributeValue& value, bool flat) {
    switch (value.kind()) {
      case AttributeKind::kStr: text(value.text(), flat ? gen_dquote : quoted_text); break;
      case AttributeKind::kInt32: int32(static_cast<int32_t>(value.number())); break;
      case AttributeKind::kInt64: gen_fprintf(stream_, "0x%llx", value.number()); break;
      case AttributeKind::kStrList:
      case AttributeKind::kInt32List: flat ? put("...") : list(value); break;
    }
    put("\n");
  }

  void list(const AttributeValue& value) {
    put("{ ");
    for (const AttributeItem* item = value.firstItem(); item; item = item->next) {
      value.kind() == AttributeKind::kStrList ? text(item->text.get(), quoted_text) : int32(item->number);
      if (item->next) put(", ");
    }
    put(" }");
  }

  void text(const char* text, char* (*quote)(const char*)) { put(GenString(quote(or_empty(text))).get()); }
  void int32(int32_t number) { gen_fprintf(stream_, "%d", number); }
  void put(const char* text) { std::fputs(text, stream_); }

  std::FILE* stream_ = nullptr;
  const ut_simple_preprocessor_hooks* hooks_ = nullptr;
};

}  // namespace

void write_nested(std::FILE* stream, const AttributeNode& root, const ut_simple_preprocessor_hooks* hooks) {
  Writer(stream, hooks).nested(root, nullptr);
}

void write_flat(std::FILE* stream, const AttributeNode& root, const ut_simple_preprocessor_hooks* hooks) {
  Writer(stream, hooks).flat(root, nullptr);
}
