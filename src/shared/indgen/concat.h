// Copying and concatenating texts. Results are new library strings, which the caller frees; hold them in a GenString.
// Any argument may be null.
#pragma once

#include <cstdint>
#include <string_view>

// Null gives null.
char* gen_strdup(const char* text);
char* gen_strlowerdup(const char* text);
char* gen_strupperdup(const char* text);

// At most `n` bytes of the text, in a block of n + 1. Null for a null text or a negative `n`.
char* gen_strndup(const char* text, int64_t n);

// The bytes of a view, terminated. Never null.
char* new_library_string(std::string_view text);

// Put a copy into `slot` and release what it held. The text may lie inside the old value.
void gen_strassign(char*& slot, const char* text);
void gen_strnassign(char*& slot, const char* text, int n);

// a + b. Null only when `b` is null and `a` is null or empty.
char* gen_strconcat2(const char* a, const char* b);

// a + at most `n` bytes of `text`. With a null or empty `a` this is gen_strndup(text, n).
char* gen_strnconcat(const char* a, const char* text, int64_t n);

// a + b + c. The first null part is dropped, and the other two go through gen_strconcat2.
char* gen_strconcat3(const char* a, const char* b, const char* c);

// All parts in order, null counting as "". Never null.
char* gen_strconcat4(const char* a, const char* b, const char* c, const char* d);
char* gen_strconcat5(const char* a, const char* b, const char* c, const char* d, const char* e);
char* gen_strconcat6(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f);
char* gen_strconcat7(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                     const char* g);
char* gen_strconcat8(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                     const char* g, const char* h);
char* gen_strconcat9(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                     const char* g, const char* h, const char* i);

// a + separator + b, also when a part is empty. When a part is null, a copy of the other. With a separator of 0, as
// gen_strconcat2.
char* gen_strjoin(const char* a, char separator, const char* b);

// gen_strconcat2 and gen_strjoin with a number in decimal as the second part.
char* gen_strconcat_int(const char* a, int value);
char* gen_strjoin_long(const char* a, char separator, int32_t value);

// Each of these builds its result as above and then releases its first argument, which the others may point into.
char* gen_strdup_free(char* old, const char* text);
char* gen_strndup_free(char* old, const char* text, int n);
char* gen_strconcat2_free(char* a, const char* b);
char* gen_strnconcat_free(char* a, const char* text, int n);
char* gen_strconcat3_free(char* a, const char* b, const char* c);
char* gen_strconcat4_free(char* a, const char* b, const char* c, const char* d);
char* gen_strconcat5_free(char* a, const char* b, const char* c, const char* d, const char* e);
char* gen_strconcat6_free(char* a, const char* b, const char* c, const char* d, const char* e, const char* f);
char* gen_strconcat7_free(char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                          const char* g);
char* gen_strconcat8_free(char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                          const char* g, const char* h);
char* gen_strconcat9_free(char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                          const char* g, const char* h, const char* i);
char* gen_strjoin_free(char* a, char separator, const char* b);
char* gen_strconcat_int_free(char* a, int value);
char* gen_strjoin_long_free(char* a, char separator, int32_t value);
