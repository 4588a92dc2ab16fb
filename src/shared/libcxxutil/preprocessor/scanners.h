// The lexical pieces of attribute files and directives: blanks, identifiers, words, numbers and comments.
//
// Texts must not be null. An `_end` function gives the first byte after the piece, or `text` when none begins there. A
// `_dup` function returns a copy that the caller frees. An `end` argument may be null.
#pragma once

#include <cstdint>

#include "shared/indgen/characters.h"

constexpr bool ut_isdigit(int c) { return is_ascii_digit(c); }
constexpr bool ut_is_ident_start(int c) { return is_ascii_letter(c) || c == '_'; }
constexpr bool is_ident_char(int c) { return ut_is_ident_start(c) || ut_isdigit(c); }

// Whether a word, plain or quoted, can begin with `c`.
constexpr bool ut_is_word_char(int c) { return is_ident_char(c) || c == '"'; }

// Blanks are spaces and tabs. ut_trim_end gives the end of the text without those that trail it.
const char* ut_skip_blanks(const char* text);
const char* ut_trim_end(const char* text);

// The first '#' outside double and single quotes; the terminator when there is none.
const char* ut_comment_start(const char* text);

const char* ut_ident_end(const char* text);
char* ut_ident_dup(const char* text, const char** end);

// A word is a run of letters, digits, '_' and '/', or reaches from a double quote to the next one on its line, with no
// regard for escapes. The copy leaves the quotes out.
const char* ut_word_end(const char* text);
char* ut_word_dup(const char* text, const char** end);

// Numbers as gen_strtoull reads them, except that "0x" without a digit is the number 0 followed by an 'x'. The base
// comes from the prefix, or is 16 for the hex forms. The scaled forms take a K, M or G that follows: 2^10, 2^20, 2^30.
const char* ut_number_end(const char* text);
const char* ut_hex_number_end(const char* text);
const char* ut_scaled_number_end(const char* text);
uint64_t ut_parse_number(const char* text, const char** end);
uint64_t ut_parse_hex_number(const char* text, const char** end);
uint64_t ut_parse_scaled_number(const char* text, const char** end);
