// Cutting texts into tokens, fields and words.
#pragma once

// Returns the first token after any leading delimiters, or null when there is none. Overwrites the delimiter that ends
// it, and sets *next (`next` may be null) behind that, or to null at the end. A null text leaves *next alone.
char* gen_strtok(char* text, const char* delimiters, char** next);

// The same, but nothing is skipped, so a field may be empty. A null or empty text gives null and leaves *next alone; an
// empty set of delimiters gives null and sets it to null.
char* gen_strsep(char* text, const char* delimiters, char** next);

// Splits off the bytes before the first space outside double quotes. *word receives a new string without the enclosing
// quotes; backslashes stay. *rest points behind that space, or is null when the word ends the text.
void gen_nextword(const char* text, char** word, const char** rest);
