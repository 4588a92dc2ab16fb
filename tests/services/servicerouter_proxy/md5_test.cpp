#include "services/servicerouter_proxy/md5.h"

#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// The digest of `message`, fed in two pieces.
std::string digest_of(std::string_view message, size_t split) {
  MD5Context context;
  md5Update(md5Init(&context), message.data(), split);
  md5Update(&context, message.data() + split, message.size() - split);
  uint8_t digest[16];
  md5Final(digest, &context);

  constexpr uint8_t kZeros[sizeof context] = {};
  EXPECT_EQ(std::memcmp(&context, kZeros, sizeof context), 0) << "the context is left cleared";

  std::string hex;
  for (const uint8_t byte : digest) hex += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]};
  return hex;
}

TEST(Md5, GivesTheKnownDigestWhereverTheInputIsSplit) {
  const std::pair<std::string, const char*> kCases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {std::string(200, 'a'), "887f30b43b2867f4a9accceee7d16e6c"},
  };
  for (const auto& [message, digest] : kCases) {
    for (size_t split = 0; split <= message.size(); ++split) {
      EXPECT_EQ(digest_of(message, split), digest) << message.size() << " bytes, split at " << split;
    }
  }
}

}  // namespace
