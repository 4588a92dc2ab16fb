// Version stamps: fixed-width texts in the image, each behind the marker "@(#)", that a release step can find and
// overwrite after linking. They are padded with blanks to 383 characters, the marker included.
#pragma once

#include <cstddef>
#include <cstdint>

enum StampKind : int {
  kStampWhatString = 0,   // Marker and text. A kind that a stamp does not know gives this too.
  kStampText = 1,         // Without the marker.
  kStampVersionPart = 2,  // The product stamp only: what follows the maker's name.
  kStampIfFilled = 3,     // The text, of the product stamp the version part; null while the stamp is a blank template.
};

const char* gen_vendorstamp(StampKind kind);
const char* gen_customerstamp(StampKind kind);
const char* gen_builddirstamp(StampKind kind);
const char* gen_vcinfostamp(StampKind kind);

// The whole product stamp.
const char* gen_version_whatstring();

// `stamp` + `offset` when the text behind its marker differs from the template, which has no marker; else null. A stamp
// that only ends early, where the template has a blank, does not differ.
const char* gen_stampfilled(const char* stamp, const char* blank_template, size_t offset);

// One of ten words that a release step can fill in likewise, 0 until then. -1 for an `n` outside 0 to 9.
int32_t gen_buildstampword(int n);

inline void gen_stampnoop() {}
