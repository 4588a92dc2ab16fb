// The product's version, as its stamp gives it, and the installation's release generation.
#pragma once

// Reads the numbers from the stamp, once. False when that call finds them unreadable; the major number is then 7.
bool gen_parseversion();

// Returns the major number and stores the others, which are 0 when absent. Either address may be null.
int gen_getversion(int* minor, int* patch);
int gen_getmajorversion();

// The stamp's version part, or "Version 1.2.3" when that is blank; the short form is "V1.2.3". A patch of 0 is left
// out. The text lasts until the next call.
const char* gen_getversionstring(bool short_form);

// The number in ".comp_sequence", or else in ".sequence", of the tools' defaults; 149 unless that is positive. Cached.
int gen_getsequence();

// The sequence number of a named release; 1000000 for null or an unknown name.
int gen_defaultsequence(const char* release);
