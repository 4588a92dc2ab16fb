// Texts longer than an int can count, which only Linux lets a test map cheaply.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "shared/format/format.h"
#include "shared/owners/va_list.h"

namespace {

// 2^31 + 10 letters and a terminator, in little memory: one mebibyte of letters is mapped over and over, and only the
// last piece, which holds the terminator, is a private copy.
class LongerThanAnIntCanCount {
 public:
  static constexpr size_t kLength = (size_t{1} << 31) + 10;

  LongerThanAnIntCanCount() {
    const int letters = memfd_create("letters", 0);
    if (letters < 0) return;
    whole_ = fill(letters) && map(letters);
    close(letters);
    if (whole_) start_[kLength] = '\0';
  }
  ~LongerThanAnIntCanCount() {
    if (start_) munmap(start_, kMapped);
  }

  // Null when it could not be mapped.
  const char* get() const { return whole_ ? start_ : nullptr; }

 private:
  static constexpr size_t kPiece = size_t{1} << 20;
  static constexpr size_t kMapped = (kLength / kPiece + 1) * kPiece;

  static bool fill(int letters) {
    if (ftruncate(letters, kPiece) != 0) return false;
    void* piece = mmap(nullptr, kPiece, PROT_READ | PROT_WRITE, MAP_SHARED, letters, 0);
    if (piece == MAP_FAILED) return false;
    std::memset(piece, 'a', kPiece);
    return munmap(piece, kPiece) == 0;
  }

  bool map(int letters) {
    void* start = mmap(nullptr, kMapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (start == MAP_FAILED) return false;
    start_ = static_cast<char*>(start);
    for (size_t offset = 0; offset < kMapped; offset += kPiece) {
      const int sharing = offset + kPiece < kMapped ? MAP_SHARED : MAP_PRIVATE;
      if (mmap(start_ + offset, kPiece, PROT_READ | PROT_WRITE, sharing | MAP_FIXED, letters, 0) == MAP_FAILED) {
        return false;
      }
    }
    return true;
  }

  char* start_ = nullptr;
  bool whole_ = false;
};

// A refusal gives 100 plus its reason; a field that is too long is not refused but fails.
int strict_length(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  const auto on_error = [](FormatError reason) { return 100 + reason; };
  return gen_vsnprintf_ex(nullptr, 0, format, arguments, on_error);
}

TEST(Format, AStringLongerThanAnIntCanCountFails) {
  const LongerThanAnIntCanCount text;
  ASSERT_NE(text.get(), nullptr);
  for (const char* format : {"%s", "%20s"}) EXPECT_EQ(gen_snprintf(nullptr, 0, format, text.get()), -1) << format;
  EXPECT_EQ(strict_length("%s", text.get()), -1);
}

}  // namespace
