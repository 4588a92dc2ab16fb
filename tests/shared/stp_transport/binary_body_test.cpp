#include <array>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "shared/gen_switch/gen_switch.h"
#include "tests/shared/stp_transport/wire_peer.h"
#include "tests/support/captured_messages.h"

extern GSwitch FixOutOfOrderSTPTagFinding;

namespace {

struct Outgoing : STPMessage {
  explicit Outgoing(uint32_t flags = 0) : STPMessage(1, 2, STP_TYPE_BINARY, 0, 0, flags, 0, 0) {}

  std::string body() const { return {getBody(), data() + length()}; }

  STPMessagePtr arrive() {
    stampHeader(2);
    return std::make_unique<STPMessage>(data(), header.headerLength, header.bodyLength);
  }
};

STPMessagePtr received(const char* hex, uint32_t flags = 0) {
  return Packet{.flags = flags, .body = from_hex(hex)}.message();
}

TEST(BinaryBody, IsWrittenByteForByte) {
  Outgoing message;
  message.putInt32Field(22, 5);
  message.putStringField(3, "ab");
  int mark = 0;
  message.beginStructField(5, &mark);
  message.putInt8Field(1, 7);
  message.endStructField(&mark);
  message.putFloatField(2, 1.0F);
  EXPECT_EQ(message.body(),
            from_hex("24160000 05000000  10030000 03000000 61620000  40050000 05000000 21010000 07000000"
                     "34020000 0000803f"));
}

TEST(BinaryBody, TheHeaderFlagChoosesWordOrderAndElementSizes) {
  const std::array<uint16_t, 2> elements{1, 2};
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "28010000 01000000 02000000  50020000 08000000 02000000 01000200"},
      {0x200, "28010000 02000000 01000000  50020000 0a000000 02000000 0200 01000200"},
  };
  for (const auto& [flags, hex] : cases) {
    Outgoing message(flags);
    message.putInt64Field(1, 0x100000002);
    message.putCountedArrayField(2, elements.data(), 2, 2);
    EXPECT_EQ(message.body(), from_hex(hex));
    EXPECT_EQ(received(hex, flags)->getInt64Field(1), 0x100000002U);
  }

  int count = 0;
  const GenBlock<uint32_t> widened(
      static_cast<uint32_t*>(received(cases[1].second, 0x200)->getCountedArrayField(2, &count, 4)));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(widened[0], 1U);
  EXPECT_EQ(widened[1], 2U);
}

TEST(BinaryBody, FieldsAreFoundInReverseOrder) {
  Outgoing out;
  out.putInt8Field(1, 0x1AB);
  out.putInt16Field(2, 0x1234);
  out.putStringField(3, nullptr);
  out.putStringField(4, "");
  out.putStringField(5, "text");
  out.putArrayField(6, "xyz", 3, 1);
  out.putFloatField(7, 0.5F);
  out.putDoubleField(8, -2.25);

  const STPMessagePtr in = out.arrive();
  EXPECT_EQ(in->getInt32Field(9), 0U);
  EXPECT_EQ(in->getDoubleField(8), -2.25);
  EXPECT_EQ(in->getFloatField(7), 0.5F);
  std::string five = "?????";
  in->getArrayField(6, five.data(), 5, 1);
  EXPECT_EQ(five, std::string("xyz\0\0", 5));
  EXPECT_STREQ(GenString(in->getStringField(5)).get(), "text");
  EXPECT_STREQ(in->getStringRefField(4), "");
  EXPECT_EQ(in->getStringField(3), nullptr);
  EXPECT_EQ(in->getInt16Field(2), 0x1234);
  EXPECT_EQ(in->findTag(kSTPNoTag), 0U);
  EXPECT_EQ(in->getInt8Field(1), 0xAB);
}

TEST(BinaryBody, ElementsAreEnteredOneAfterTheOther) {
  Outgoing out;
  int list = 0;
  out.beginArrayField(4, &list);
  for (const int value : {10, 20}) {
    int element = 0;
    out.beginStructElement(&element);
    out.putInt8Field(1, value);
    out.endStructField(&element);
  }
  out.endArrayField(&list);
  out.putInt8Field(1, 30);
  out.beginStructField(5, &list);
  out.endStructField(&list);

  const STPMessagePtr in = out.arrive();
  uint64_t outer = 0;
  in->enterArrayField(&outer, 4);
  for (const int value : {10, 20, 0}) {
    uint64_t inner = 0;
    in->enterStructElement(&inner);
    EXPECT_EQ(in->getInt8Field(1), value);
    in->leaveStructField(&inner);
  }
  in->leaveArrayField(&outer);
  EXPECT_EQ(in->getInt8Field(1), 30);

  CapturedMessages messages;
  EXPECT_EQ(in->findTag(5), 0x540U);
  EXPECT_EQ(messages.take(), "warning: findTag: Length is 0\n");
}

TEST(BinaryBody, TheSwitchDecidesWhetherARepeatedTagAdvancesOutOfOrder) {
  for (const bool on : {true, false}) {
    const ScopedValue setting(FixOutOfOrderSTPTagFinding.value, on);
    const STPMessagePtr in = received("24090000 00000000  24010000 0a000000  24010000 14000000");
    EXPECT_EQ(in->getInt32Field(1), 10U);
    EXPECT_EQ(in->getInt32Field(1), on ? 20U : 10U);
  }
}

TEST(BinaryBody, BadLengthsYieldNothing) {
  for (const char* hex : {
           "10010000 fcffffff 61000000",  // A length of -4.
           "10010000 ffffff7f 61000000",
           "40020000 f8ffffff 10010000 02000000 6100",  // Behind a field of length -8.
           "40020000 ffffff7f 10010000 02000000 6100",
           "10010000 04000000 61626364 21020000 00",  // No NUL.
           "10010000",
           "1001",
       }) {
    EXPECT_EQ(received(hex)->getStringRefField(1), nullptr) << hex;
  }

  for (const char* hex : {"50010000 08000000 ffffffff 01000000", "50010000 08000000 01000040 01000000"}) {
    int count = -1;
    EXPECT_EQ(received(hex)->getCountedArrayField(1, &count, 4), nullptr) << hex;
    EXPECT_EQ(count, 0);
  }
}

TEST(BinaryBody, AChildDoesNotReachItsParentsSibling) {
  const STPMessagePtr in = received("40010000 0c000000 50020000 40000000 11111111  24030000 22222222");
  uint64_t saved = 0;
  in->enterStructField(&saved, 1);
  std::array<uint32_t, 3> values{};
  in->getArrayField(2, values.data(), 3, 4);
  EXPECT_EQ(values, (std::array<uint32_t, 3>{0x11111111, 0, 0}));
  EXPECT_EQ(in->getInt32Field(3), 0U);
  in->leaveStructField(&saved);
  EXPECT_EQ(in->getInt32Field(3), 0x22222222U);
}

TEST(BinaryBody, RandomBodiesStayInsideTheirWindow) {
  constexpr uint32_t kWords[] = {0x110, 0x114, 0x121, 0x128, 0x140, 0x150,      0x40,
                                 0,     1,     3,     8,     255,   0x7FFFFFFF, 0xFFFFFFFC};
  CapturedMessages quiet;
  std::mt19937 random(1);
  for (int round = 0; round < 10000; ++round) {
    Packet packet{.flags = round % 2 ? 0x200U : 0U};
    for (int i = 0; i < 10; ++i) packet.body += words({kWords[random() % std::size(kWords)]});
    packet.body.resize(random() % 41);
    const STPMessagePtr in = packet.message();
    const int end = in->length();

    uint64_t saved = 0;
    const bool nested = random() % 2;
    if (nested) in->enterStructField(&saved, 1);
    for (int i = 0; i < 3; ++i) {
      int count = 0;
      switch (random() % 3) {
        case 0: gen_free_hook(in->getStringField(1)); break;
        case 1: gen_free_hook(in->getCountedArrayField(1, &count, 8)); break;
        default: in->getInt64Field(1);
      }
      ASSERT_LE(in->length(), end);
      ASSERT_GE(in->readOffset(), 44);
      ASSERT_GE(in->searchableBytes(), 0);
    }
    if (nested) in->leaveStructField(&saved);
  }
}

}  // namespace
