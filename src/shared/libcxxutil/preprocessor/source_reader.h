// Turns an attribute file, and the files that it includes, into tokens.
//
// A backslash at the end of a line continues it, a line that starts with '%' goes to the preprocessor, and '#' starts a
// comment. "${NAME}" is replaced by the macro's value, and so is "$NAME" inside a quoted string. A token is a quoted
// string, with its quotes and escapes; a word, or else an identifier or a number; one of && ++ -- || &= += -= |= %= *=
// /= ^=; or any other character. Tokens belong to the reader and last until it moves on to another line.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/libcxxutil/preprocessor/preprocessor.h"
#include "shared/libcxxutil/strings/ut_string.h"
#include "shared/libcxxutil/strings/ut_string_list.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/stream.h"

// An entry of the include stack: an open file, or the files that an include_many has yet to open.
struct ut_source_file {
  GenString path;
  GenString directory;  // Null for a bare name.
  Stream stream;
  std::unique_ptr<UTStringList> pending;  // Null for an open file.
  int32_t line = 0;                       // Where the present logical line starts.
  int32_t next_line = 1;
  uint64_t bytes_read = 0;
  bool repeated = false;  // The file has been opened before.
};

// A text that is being cut into tokens: the present line, or the value of a macro.
struct ut_source_text {
  ut_source_text(const UTString& name, const char* contents);

  // The '}' that closes a "${" at `position`; null when there is no such pair.
  const char* referenceEnd(const char* position) const;

  UTString macro_name;  // Null for a line.
  UTString text;
  const char* cursor = nullptr;
  const char* last_brace = nullptr;
};

class ut_source_reader {
 public:
  // A `fatal` reader prints its messages raw and ends the process at its first error. In `word_mode` any run of
  // letters, digits, '_' and '/' that does not start with '/' is one token. The macros and hooks may be null, and are
  // not owned.
  ut_source_reader(bool fatal, bool word_mode, const ut_macro_table* outer_macros,
                   const ut_simple_preprocessor_hooks* hooks);

  // Opens the main file. False, without a message, when that fails or has been done before.
  bool open(const char* path);

  // Null at the end of the input. An include that fails also gives null, once, and sets error_seen.
  const char* next_token();

  // Null when the present line has no token left.
  const char* next_token_on_line();

  // Null, with nothing consumed, when the text at the next token begins with a prefix.
  const char* next_token_unless(const char* prefix);
  const char* next_token_unless_either(const char* first, const char* second);

  // The first two read further lines as needed; the last does not.
  bool has_token();
  bool at_end() { return !has_token(); }
  bool at_end_of_line();

  void skip_line() { texts_.clear(); }

  // Moves past `literal` when the text at the next token begins with it. accept_either gives 1 or 2 for the one that
  // matched, else 0.
  bool accept(const char* literal);
  int accept_either(const char* first, const char* second);

  // Read a token, which must be `literal` or begin with a digit. Otherwise they report an error and give false or 0.
  bool expect(const char* literal);
  uint32_t expect_number();

  // Unquotes the latest token in place and returns it. Null for any other text, and for a token that is no string.
  const char* unquote_token(const char* token);

  // The raw text from the next token on, as one token: up to `delimiter`, which stays to be read, or failing that to
  // the end of the line or macro value. Null at the end of the input, and when the text begins with `prefix`.
  const char* read_until(const char* delimiter);
  const char* read_until_unless(const char* delimiter, const char* prefix);
  const char* rest_of_text();

  // Report with the location in front. A null format counts as empty.
  void error(const char* format, ...);
  void warning(const char* format, ...);
  bool error_seen() const { return error_seen_; }

  // File and line for messages; empty before `open`. The text lasts until the next call.
  const char* location();

  // Differs for any two lines that tokens came from.
  uint64_t line_serial() const { return line_serial_; }

  const UTStringList* files_read() const { return &files_read_; }
  const ut_macro_table* preprocessor_macros() { return preprocessor_.macro_table(); }
  int include_depth() const { return static_cast<int>(files_.size()); }

 private:
  static constexpr char kDirectiveCharacter = '%';

  // Lines and includes: source_lines.cpp. False ends the present request for a line.
  bool fill();
  bool run_directive(const char* line);
  bool include_many(const char* path);
  bool push_file(const char* path, bool quiet);
  bool may_access_file();
  bool next_file();
  void report_unreadable(const char* path);
  void define_directory();

  // Tokens and macros: source_tokens.cpp.
  bool cursor_at(const char* prefix) const;
  const char* take_text(const char* end);
  const char* take_string();
  const char* keep_token(std::string_view token);
  bool push_macro(std::string_view name, bool report);
  bool expand_macro(std::string_view name, bool report, std::string& out);
  const char* copy_string_piece(const char* piece, std::string& out);
  const char* copy_value_piece(const char* piece, std::string& out);
  bool gave_up();

  // First, so that it reports unclosed conditionals after all else is done.
  simple_preprocessor preprocessor_;
  bool fatal_ = false;
  bool word_mode_ = false;
  bool line_only_ = false;
  bool error_seen_ = false;
  bool gave_up_ = false;
  uint64_t line_serial_ = 0;
  GenString main_path_;
  UTString location_;
  UTStringList files_read_;
  std::vector<ut_source_file> files_;
  std::vector<ut_source_text> texts_;  // The line, with the macro values that are being read on top of it.
  std::string line_;
  std::deque<std::string> tokens_;  // Those of the present line. A deque never moves what it holds.
};
