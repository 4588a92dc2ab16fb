// Backslash escapes and quoting. Results are new strings, which the caller frees; a null text gives null. A character
// of several bytes in the current locale is always copied whole.
#pragma once

// Puts a backslash before each quote of either kind and each backslash, and the text between `quote` unless that is 0.
// With `controls`, bytes 1 to 3 become octal escapes and bytes 7 to 13 become \a \b \t \n \v \f \r.
char* gen_escape(const char* text, char quote, bool controls);
char* gen_dquote(const char* text);
char* gen_squote(const char* text);
char* gen_escapestr(const char* text);  // No quotes, but control escapes.

// Returns the character at the cursor, decoding an escape as C does, and moves the cursor past it. An unknown escape
// gives the byte after the backslash; a backslash at the end gives 0 and leaves the cursor on the terminator.
char gen_unescapechar(const char*& cursor);

// Drops every byte equal to `quote`. With `decode`, escapes are decoded, so an escaped quote stays.
char* gen_unescape(const char* text, char quote, bool decode);
char* gen_undquote(const char* text);
char* gen_unsquote(const char* text);
char* gen_unescapestr(const char* text);

// Decodes escapes, and drops the kind of quote that the text begins with, if any.
char* gen_dequote(const char* text);

// Whether the text holds a space or a double quote. False for null.
bool gen_needsquote(const char* text);

// A plain copy unless gen_needsquote. Else gen_dquote, or without `use_double` the text as it is between apostrophes.
char* gen_quoteifneeded(const char* text, bool use_double);

// Undoes either form of gen_quoteifneeded.
char* gen_unquote(const char* text);

// The quote that a text, which must not be null, needs in order to pass as one word; 0 for none.
char gen_quotecharfor(const char* text);
