/*
 * Checks the text form of a message body: the bytes that the put calls produce, and how the
 * readers find, convert and walk them. Bodies are written by hand and wrapped as received
 * messages. Entering a struct or array narrows the search for fields to it, and leaving restores
 * the former place from a saved pointer. A small recursive skipper restates the grammar, so the
 * library's skipping and counting can be compared with it on random texts. The last test gives cut
 * and deeply nested bodies to the readers and requires their offset to stay inside the message.
 */
#include <array>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/shared/stp_transport/wire_peer.h"
#include "tests/support/captured_messages.h"

namespace {

STPMessagePtr received(const std::string& body) { return Packet{.body = body}.message(); }

// Ends at length() and not at a null byte, so a stray null in the body would show.
std::string body_of(const STPMessage& message) { return {message.getBody(), message.data() + message.length()}; }

std::string string_field(STPMessage& message, const char* name) {
  const GenString text(message.getAsciiString(name));
  return text ? text.get() : "<null>";
}

std::string word_field(STPMessage& message, const char* name) {
  int length = -1;
  const char* word = message.getAsciiWord(name, &length);
  return {word, word + length};
}

// The grammar of a value, one character at a time.
const char* reference_skip(const char* p) {
  const auto blanks = [&p] {
    while (*p == ' ') ++p;
  };
  // A count in parentheses belongs to the value after it, so "(2)[ 1 2 ] x" is skipped up to x in
  // one call.
  if (*p == '(') {
    while (*p && *p != ')') ++p;
    if (*p) ++p;
    blanks();
    return reference_skip(p);
  }
  const char first = *p;
  if (first == '\0') return p;
  // Takes one character whatever it is, even a stray } or ], so the loops that call this before
  // the end of the text are sure to advance.
  ++p;
  if (first == '"') {
    while (*p && *p != '"') p += *p == '\\' && (p[1] == '"' || p[1] == '\\' || p[1] == 'n') ? 2 : 1;
  } else if (first == '{') {
    while (*p && *p != '}') p = *p == '"' || *p == '[' || *p == '{' ? reference_skip(p) : p + 1;
  } else if (first == '[') {
    for (blanks(); *p && *p != ']';) p = reference_skip(p);
  } else {
    while (*p && *p != ' ' && *p != ']' && *p != '}') ++p;
    blanks();
    // Returns here because a bare word leaves a closing ] or } for its enclosing value, while the
    // quoted and bracketed forms below consume their own closer.
    return p;
  }
  if (*p) ++p;
  blanks();
  return p;
}

TEST(TextBody, IsWrittenByteForByte) {
  STPMessage message("hello");
  message.putAsciiInt("bi", 31);
  // The high half is written without padding and the low half as eight digits, so 5 becomes 0x0
  // followed by 00000005.
  message.putAsciiInt64("small", 5);
  message.putAsciiInt64("start", uint64_t{1} << 32);
  message.putAsciiInt64("top", UINT64_MAX);
  message.putAsciiString("str", "a\"b\\c\nd\t");
  message.putAsciiRawString("raw", "a\\b");
  message.putAsciiWord("word", "w");
  message.beginAsciiStruct("einfo");
  message.putAsciiInt("id", 0);
  message.putAsciiString("str", nullptr);
  message.endAsciiStruct();
  message.beginAsciiArray("data", 7);
  message.putAsciiNumbers(std::array<uint8_t, 3>{0, 0xF, 0x10});
  message.putAsciiNumbers(std::array<uint16_t, 1>{0xFFFF});
  message.putAsciiNumbers(std::array<uint32_t, 1>{0xFFFFFFFF});
  // With -1 no count is written. The element and the struct after it bring the five numbers to the
  // seven values announced for data.
  message.beginAsciiArrayElement(-1);
  message.endAsciiArray();
  message.beginAsciiElement();
  message.endAsciiStruct();
  message.endAsciiArray();
  message.putAsciiChars("xyz", 2);
  // Copying stops at a null character even within the given length, so this adds nothing.
  message.putAsciiChars("\0z", 2);
  EXPECT_EQ(
      body_of(message),
      "hello bi:0x1f small:0x000000005 start:0x100000000 top:0xffffffffffffffff str:\"a\\\"b\\\\c\\nd\t\" "
      "raw:\"a\\b\" word:w einfo:{ id:0x0 str:null  } data:(0x7 )[ 0x0 0xf 0x10 0xffff 0xffffffff [  ] {  }  ] xy");
}

TEST(TextBody, ReadsNumbers) {
  // Hexadecimal needs a lower-case x, so "0X1F" stops after its 0, and a leading zero does not
  // mean octal. Negative values wrap, and digits beyond 64 bits are shifted out:
  // 0x10000000000000005 leaves 5. The 32-bit getter returns the low half, so 4294967297 gives 1.
  const std::pair<const char*, uint64_t> cases[] = {
      {"0x1f", 31}, {"0xAbC", 0xABC}, {"010", 10}, {"+7", 7}, {"-1", UINT64_MAX},         {"-0x10", -uint64_t{16}},
      {"0X1F", 0},  {"  12ab", 12},   {"0x", 0},   {"x", 0},  {"0x10000000000000005", 5}, {"4294967297", 4294967297},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(received(std::string("n:") + text)->getAsciiInt64("n"), value);
    EXPECT_EQ(received(std::string("n:") + text)->getAsciiInt("n"), static_cast<uint32_t>(value));
  }
}

TEST(TextBody, ReadsStrings) {
  // An unknown escape such as \q loses its backslash, but one at the very end of the body is kept.
  // Text without quotes reads as null, unlike an empty quoted text.
  const std::pair<const char*, const char*> cases[] = {
      {R"("a\"b\\c\nd\q" )", "a\"b\\c\ndq"},
      {R"("" )", ""},
      {"null ", "<null>"},
      {"bare ", "<null>"},
      {R"("open)", "open"},
      {R"("open\)", "open\\"},
  };
  for (const auto& [text, value] : cases)
    EXPECT_EQ(string_field(*received(std::string("s:") + text), "s"), value) << text;
}

TEST(TextBody, FindsFieldsInAnyOrderButOnlyInTheirOwnRecord) {
  // The name id also occurs inside a quoted text, in a nested list and as the start of idx. None
  // of these may be taken for the field of the record being searched.
  const STPMessagePtr message = received(R"(idx:1 s:"id:9 }" rec:{ in:[ { id:8 } ] id:3  } id:2 after:4 )");
  EXPECT_EQ(message->getAsciiInt("id"), 2U);
  char* saved = nullptr;
  message->enterAsciiStruct(&saved, "rec");
  EXPECT_EQ(message->findAsciiField("after"), nullptr);
  EXPECT_EQ(message->getAsciiInt("id"), 3U);
  message->leaveAsciiStruct(&saved);

  // Entering an array that is absent still narrows the search to nothing, so it must be left again
  // before other fields can be found.
  EXPECT_EQ(message->enterAsciiArray(&saved, "absent"), 0);
  EXPECT_EQ(message->getAsciiInt("after"), 0U);
  message->leaveAsciiArray(&saved);
  EXPECT_EQ(message->getAsciiInt("after"), 4U);
  EXPECT_EQ(message->getAsciiInt("idx"), 1U);
}

TEST(TextBody, WordsAndQuotedTextsHideTheFieldsBeforeThem) {
  const STPMessagePtr message = STPMessage::fromAsciiText(R"(a:1 w:x]}y b:2 q:"p\nq" c:3 )");
  EXPECT_EQ(word_field(*message, "absent"), "");
  EXPECT_EQ(word_field(*message, "w"), "x]}y");
  // Reading w moved the start of the search past it, so a is no longer found. The failed search
  // for "absent" had moved nothing.
  EXPECT_EQ(message->getAsciiInt("a"), 0U);
  int length = 0;
  const char* text = message->getAsciiQuotedRef("q", &length);
  EXPECT_EQ(std::string(text, length), R"(p\nq)");
  EXPECT_EQ(message->getAsciiInt("b"), 0U);
  EXPECT_EQ(message->getAsciiInt("c"), 3U);
}

TEST(TextBody, WalksFieldsAndElementsInOrder) {
  const STPMessagePtr message = STPMessage::fromAsciiText("{ one: 1 list:(2)[ (1)[ 7 ] 8 ] } ");
  message->enterAsciiBrace();
  const char* name = nullptr;
  ASSERT_NE(message->nextAsciiField(&name), nullptr);
  // The name points into the body and has no terminator, so just its length in characters is
  // compared.
  EXPECT_EQ(std::string(name, 4), "one:");
  EXPECT_EQ(message->readAsciiNumber(), 1U);

  ASSERT_NE(message->nextAsciiField(&name), nullptr);
  char* saved = nullptr;
  EXPECT_EQ(message->enterAsciiArrayElement(&saved), 2);
  // The first element carries its own count. The whole "(1)[ 7 ]" is one value, and the next call
  // steps over it to 8.
  EXPECT_STREQ(message->nextAsciiValue(), "(1)[ 7 ] 8 ] } ");
  EXPECT_STREQ(message->nextAsciiValue(), "8 ] } ");
  EXPECT_EQ(message->nextAsciiValue(), nullptr);
  message->leaveAsciiArray(&saved);
  EXPECT_EQ(message->nextAsciiField(&name), nullptr);
  EXPECT_EQ(name, nullptr);
}

// The result is the smaller of the announced count and the values present up to the closing
// bracket. Here a leading zero does mean octal, so (010) admits 8 of the ten values, and -1 sets
// no limit. An array with values but no count gives 0 and a warning.
TEST(TextBody, AnArrayCountsNoMoreThanTheValuesThatFollow) {
  const struct {
    const char* value;
    int count;
    const char* warning = "";
  } cases[] = {
      {"(0x2 )[ 0x1 0x2  ]", 2},
      {"(0x1 )[ 0x1 0x2  ]", 1},
      {"(010)[ 1 2 3 4 5 6 7 8 9 10 ]", 8},
      {"(0x7fffffff )[ 0x1  ] more:1 2 3", 1},
      {"(-1)[ \"a b\" { c d } ]", 2},
      {"(0x7fffffff )[  ]", 0},
      {"(0x7fffffff ) 5", 0},
      {"(0x2", 0},
      {"[  ]", 0},
      {"[ 1 ]", 0, "warning: unspecified stp ascii array size\n"},
  };
  for (const auto& [value, count, warning] : cases) {
    SCOPED_TRACE(value);
    CapturedMessages messages;
    char* saved = nullptr;
    EXPECT_EQ(received(std::string("data:") + value)->enterAsciiArray(&saved, "data"), count);
    EXPECT_EQ(messages.take(), warning);
  }
}

TEST(TextBody, SkippingAndCountingFollowTheGrammarOnRandomTexts) {
  constexpr std::string_view kAlphabet = "[[]{}()\"\\na1   ";
  // A fixed seed makes a failure repeatable.
  std::mt19937 random(1);
  for (int round = 0; round < 30000; ++round) {
    std::string text(random() % 20, ' ');
    for (char& character : text) character = kAlphabet[random() % kAlphabet.size()];
    const char* value = STPMessage::skipSpaces(text.c_str());
    ASSERT_EQ(STPMessage::skipAsciiValue(value) - value, reference_skip(value) - value) << text;

    int count = 0;
    for (; *value && *value != ']'; value = reference_skip(value)) ++count;
    char* saved = nullptr;
    // A text has at most 19 characters and so fewer than 99 values, which means the announced
    // count cannot hide a wrong one.
    ASSERT_EQ(received("(99)[" + text)->enterAsciiArrayElement(&saved), count) << text;
  }
}

TEST(TextBody, NoReaderLeavesAHostileBody) {
  // With 1048576 brackets in a row, a reader that recursed once for each would run out of stack.
  std::vector<std::string> bodies = {"a:(0x2", "a:\"\\", "a:" + std::string(1 << 20, '['),
                                     "a:" + std::string(1 << 20, '{'),
                                     "a:" + std::string(1 << 20, '(') + std::string(1 << 20, ')')};
  const std::string good = R"(a:(0x2 )[ 0x1 0x2  ] r:{ s:"x\"y" n:null w:word  } z:-0x5 )";
  for (size_t length = 0; length <= good.size(); ++length) bodies.push_back(good.substr(0, length));

  using Reader = void (*)(STPMessage&, const char*);
  // These are static because a lambda that captures nothing, as the function pointers require, can
  // still use them.
  static char* saved = nullptr;
  static int length = 0;
  const Reader readers[] = {
      [](STPMessage& m, const char* name) { m.getAsciiInt64(name); },
      [](STPMessage& m, const char* name) { string_field(m, name); },
      [](STPMessage& m, const char* name) { m.getAsciiWord(name, &length); },
      [](STPMessage& m, const char* name) { m.getAsciiQuotedRef(name, &length); },
      [](STPMessage& m, const char* name) { m.nextAsciiField(&name); },
      [](STPMessage& m, const char* name) {
        // Asks for one number more than the array has, to see that reading stops at its end.
        std::vector<uint8_t> elements(m.enterAsciiArray(&saved, name) + 1);
        m.readAsciiNumbers(elements);
        m.leaveAsciiArray(&saved);
      },
      [](STPMessage& m, const char* name) {
        m.enterAsciiStruct(&saved, name);
        string_field(m, "s");
        word_field(m, "w");
        m.leaveAsciiStruct(&saved);
      },
  };

  CapturedMessages quiet;
  for (const std::string& body : bodies) {
    for (const Reader read : readers) {
      // Each reader gets a fresh message but looks up all three names in it, so the later lookups
      // start wherever the earlier ones left off.
      const STPMessagePtr message = received(body);
      for (const char* name : {"a", "r", "z"}) {
        read(*message, name);
        ASSERT_LE(message->readOffset(), message->length()) << body.substr(0, 80);
      }
    }
  }
}

}  // namespace
