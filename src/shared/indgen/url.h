// The parts of scheme://host/path. The accessors give null for a null text or one without "://".
#pragma once

// Whether the text holds "://" with no ':' or '/' before it. False for null.
bool gen_isurl(const char* text);

// The host within the text, and its length, which is left alone when the result is null.
const char* gen_urlhost(const char* text, int* length);

// The '/' that ends the host, or the terminator.
const char* gen_urlpath(const char* text);

// New strings, which the caller frees.
char* gen_urlhostdup(const char* text);
char* gen_urlscheme(const char* text);
