// Shell-like command lines. A `char*` result is a new library string, which the caller frees.
#pragma once

class UTStringList;

// Splits at blanks and tabs outside single or double quotes, which are dropped. A backslash takes the next character
// with it: both stay in the word unless `decode_escapes` is set. A leading blank gives an empty first word, and
// `dash_first` puts '-' in front of the first word. Returns a vector for ut_argv_free, never null.
[[nodiscard]] char** ut_split_command_line(const char* line, int* argc, bool dash_first, bool decode_escapes);

// The words, with escapes decoded, in a list that the caller deletes. Null when there are none.
[[nodiscard]] UTStringList* ut_split_command_line_to_list(const char* line, bool dash_first);

// Turns single-quoted parts into double-quoted ones, escaping the double quotes in them.
[[nodiscard]] char* ut_single_to_double_quotes(const char* line);

int ut_count_double_quotes(const char* text);

// True above 31999 characters; false for null.
bool ut_command_line_too_long(const char* text);

// The line, for ut_spawn_command_line, that has the command interpreter run `command`.
[[nodiscard]] char* ut_cmd_exe_line(const char* command);

// Writes the text to a new temporary ".cmd" file, returns its name and stores the line that runs it. Both are null when
// the file cannot be written.
[[nodiscard]] char* ut_write_command_file(const char* text, char** line);
