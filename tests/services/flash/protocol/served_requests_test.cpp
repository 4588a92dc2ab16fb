/*
 * Drives the flash service through a simulated host connection and checks both directions of the
 * traffic. Digests and the announcement pin the message tables. Requests then go in as text, the
 * test service records what its handler received in inputs, and the reply is compared as text. The
 * same canned answers serve to check the log and to let the simulated host's own calls talk to the
 * service. Since inputs describes the latest request, it has to be read after one call and before
 * the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/flash/protocol/tables.h"
#include "tests/services/flash/test_service.h"
#include "tests/support/fake_host_log.h"

namespace {

using Lines = std::vector<std::string>;

constexpr const char* kLogName = "STP__FlashDriver [2,1]";

// FNV-1a over a line "id name flags schema" for each row.
uint64_t digest(std::span<const STPMessageSpec> table) {
  // This is the 64-bit FNV offset basis. Rows are hashed in table order, so swapping two rows
  // changes the digest just as editing a field does.
  uint64_t hash = 0xCBF29CE484222325;
  for (const STPMessageSpec& row : table) {
    // The spaces keep neighbouring fields apart: without them, name "a1" with flags 0 and name "a"
    // with flags 10 would both give "a10".
    for (const char c :
         std::to_string(row.id) + ' ' + row.name + ' ' + std::to_string(row.flags) + ' ' + row.fmt + '\n') {
      // The XOR comes before the multiplication, which is what makes this the 1a variant, and the
      // product wraps modulo 2^64. Without the cast, a char of 0x80 or more could be sign-extended
      // and disturb the upper bits.
      hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3;
    }
  }
  return hash;
}

// Peers see these tables, so no byte of them may change.
TEST(FlashDriverTables, AreFrozen) {
  EXPECT_EQ(digest(kFlashDriverRecvTable), 0x63C3C90779258ECCU);
  EXPECT_EQ(digest(kFlashDriverSendTable), 0xD0915AE98E8A1BF2U);
}

TEST(FlashDriverTables, AreAnnouncedInTheNegotiation) {
  ServiceRig rig;
  const std::string& text = rig.host.connection().announcement();
  // The count 0x12 means 18 messages, so the ids run from 0x0 to the 0x11 that the announcement
  // must end with.
  EXPECT_TRUE(
      text.starts_with("name:server vstamp:\"1\" flags:0x0 tags:(0x0 )[  ] msgs:(0x12 )[ "
                       "{ id:0x0 name:asynchronous_erase flags:0x1  } { id:0x1 name:blank_map flags:0x1  } "))
      << text;
  EXPECT_TRUE(text.ends_with("{ id:0x11 name:verify flags:0x1  }  ] ")) << text;
}

TEST(ServedRequests, ReachTheirHandlersAndReplyWithTheOutputs) {
  const std::string block = "bi:0x1000000b1 block:0x3 ";
  const std::string bytes = "{ count:0x2 data:(0x2 )[ 0x1 0xfe  ]  } ";
  const std::string failed = "einfo:{ id:0xffffffff str:\"no\"  } ";
  const std::string clean = "einfo:{ id:0x0 str:null  } ";
  // The values are chosen to expose narrowing: 0x1000000b1 would arrive as b1 if it were cut to 32
  // bits, and an einfo_set of 0x100 must still count as 1 although its low byte is zero. A
  // geometry_in of 0x5 likewise arrives as 1. In inputs, an @ precedes an address and NULL stands
  // for a null string.
  const struct {
    std::string name, fields, inputs, reply;
  } cases[] = {
      {"asynchronous_erase", "bi:0x1000000b1 ", "1000000b1", "async:0x1 "},
      {"blank_map", block + "page_bytes:0x80 map_bytes:0x2 einfo_set:0x1 ", "1000000b1 3 80 2 1",
       "map:" + bytes + failed},
      {"block_crc", block + "einfo_set:0x0 ", "1000000b1 3 0", clean + "crc:0x0cbf43926 "},
      {"block_erase_done", block + "einfo_set:0x100 ", "done 1000000b1 3 1", failed + "done:0x1 "},
      {"block_erased", block + "einfo_set:0x1 ", "erased 1000000b1 3 1", failed + "erased:0x1 "},
      {"copy_to_flash",
       block + "buf_start_addr:{ 0x10  } buf_end_addr:{ 0x20  } flash_start_addr:{ 0x508000000  } einfo_set:0x1 ",
       "1000000b1 3 @10 @20 @508000000 1", failed},
      {"detect", "base:{ 0x008000000  } bi:0x2 option:\"x y\" ", "@8000000 2 x y",
       "detected:0x1 algorithms_selected:0x1 geometry_selected:0x0 "},
      {"driver_valid", "bi:0x2 arch_info:{ count:0x1 data:(0x1 )[ 0xdeadbeef  ]  } ", "2 [deadbeef,]",
       "valid:0x1 err_msg:\"a\\\"b\" "},
      {"driver_version", "bi:0x2 size:0x40 einfo_set:0x1 ", "2 40 1", "str:\"v1\" " + failed},
      {"find_chip_in_db",
       "ti:0x7 bank:0x2 algorithms_in:0x0 geometry_in:0x5 userdir:\"u\" sitedir:null sitedefaultdir:\"d\" ",
       "7 2 0 1 u NULL d", "device_detected:0x0 algorithms_selected:0x0 geometry_selected:0x1 "},
      {"get_agent_size", "bi:0x3 ", "3", "size:0x3e "},
      {"get_detect_rank", "", "", "rank:0x28 "},
      {"get_flash_type", "bi:0x4 ", "4", "ftype:0x2 "},
      {"program_direct", block + "buffer:" + bytes + "start_addr:{ 0x8  } einfo_set:0x1 ", "1000000b1 3 [1,fe,] @8 1",
       failed},
      {"read_array", "bi:0x2 address:{ 0x8  } size:0x0 einfo_set:0x1 ", "2 @8 0 1",
       "data:{ count:0x0 data:(0x0 )[  ]  } " + failed},
      {"reset", block + "einfo_set:0x1 ", "reset 1000000b1 3 1", failed},
      {"start_block_erase", block + "einfo_set:0x1 ", "erase 1000000b1 3 1", failed},
      {"verify", block + "buffer:" + bytes + "einfo_set:0x1 ", "1000000b1 3 [1,fe,] 1", failed + "good:0x1 "},

      // Fields that are absent or out of order.
      {"program_direct", "", "0 0 [] @0 0", clean},
      {"program_direct", "einfo_set:0x1 start_addr:{ 0x8  } buffer:" + bytes + "block:0x3 bi:0x2 ", "2 3 [1,fe,] @8 1",
       failed},
  };
  // One rig serves all rows, so values left over from an earlier request would show. The
  // program_direct row without fields follows rows that filled the same fields, yet must give
  // zeros and an empty buffer.
  ServiceRig rig;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.fields);
    EXPECT_EQ(rig.host.connection().call(c.name, c.fields), c.reply);
    EXPECT_EQ(rig.service().inputs, c.inputs);
  }
}

// An array states its length twice, in count and in the brackets, and neither may be believed
// beyond the elements present. A count of 4 with two elements gives two, and a count of 1 with two
// elements gives the first, where 0x101 is cut to the byte 1. A count of 0xffffffff, which is -1
// as a signed 32-bit number, gives none.
TEST(ServedRequests, AnArrayHoldsOnlyElementsThatReallyCame) {
  const std::pair<std::string, std::string> cases[] = {
      {"{ count:0x4 data:(0x2 )[ 0x1 0x2  ]  }", "[1,2,]"},
      {"{ count:0x7fffffff data:(0x7fffffff )[ 0x1  ]  }", "[1,]"},
      {"{ count:0x1 data:(0x2 )[ 0x101 0x2  ]  }", "[1,]"},
      {"{ count:0xffffffff data:(0x1 )[ 0x1  ]  }", "[]"},
      {"{ count:0x2  }", "[]"},
      {"0x2", "[]"},
  };
  ServiceRig rig;
  for (const auto& [array, elements] : cases) {
    rig.host.connection().call("verify", "bi:0x1 block:0x2 buffer:" + array + " einfo_set:0x1 ");
    // The trailing 1 is einfo_set, which follows the array, so it also shows that parsing found
    // its place again after a malformed one.
    EXPECT_EQ(rig.service().inputs, "1 2 " + elements + " 1") << array;
  }
}

TEST(ServedRequests, AreLoggedInsideAScope) {
  ServiceRig rig;
  FakeHostLog log;
  sim::Connection& connection = rig.host.connection();
  connection.call("get_detect_rank", "");
  connection.call("read_array", "bi:0x2 address:{ 0x108000000  } size:0x2 einfo_set:0x0 ");
  // An unknown name gets an empty reply, and the exact lists below show that it adds neither a log
  // line nor a scope.
  EXPECT_EQ(connection.call("no_such_request", "bi:0x2 "), "");

  // Log text differs from wire text: the address is padded to 16 digits without 0x, and the null
  // error string appears as "".
  EXPECT_EQ(log.texts(kLogName),
            (Lines{"RECV: get_detect_rank: ", "REPLY: get_detect_rank: rank:0x28",
                   "RECV: read_array: bi:0x2, address:0000000108000000, size:0x2, einfo_set:0x0",
                   "REPLY: read_array: data:{count:0x2 data:0x1, 0xfe, }, einfo:{id:0x0 str:\"\"}"}));
  EXPECT_EQ(log.scopes(), (Lines{"FlashDriver[2,1]::msg_get_detect_rank", "FlashDriver[2,1]::msg_read_array"}));
  // A depth of zero shows that the scopes entered for the requests were left again.
  EXPECT_EQ(Stack.depth, 0U);
}

TEST(ServedRequests, OneWithoutAnIdIsKnownByItsNameAndNeedsNoReply) {
  ServiceRig rig;
  FakeHostLog log;
  const int id = rig.host.connection().id();
  // The message is written straight to the link so that its id can be -1, with the name leading
  // the body. The checks follow wake at once, so the request must have been served by the time it
  // returns.
  rig.link.write(id,
                 sim::encode({.source = 1, .destination = 2, .type = 14, .id = -1, .body = "get_flash_type bi:0x9 "}));
  rig.link.wake(id);
  EXPECT_EQ(rig.service().inputs, "9");
  EXPECT_EQ(log.texts(kLogName), Lines{"RECV: get_flash_type: bi:0x9"});
}

// The host has its own idea of each request's fields, and objects to a reply that differs from it.
TEST(ServedRequests, AgreeWithTheSimulatedHost) {
  ServiceRig rig;
  sim::Host& host = rig.host;
  sim::HostBank& bank = rig.bank;
  bank.handle = 0xB1;
  bank.arch_info = {5};
  host.settings.site_dir = "s";
  const std::vector<uint8_t> bytes = {0x01, 0xFE};
  // The argument is evaluated before the body runs, so the request has been answered when inputs
  // is read. One comparison thus covers both the decoded answer and the arguments the service saw.
  const auto saw = [&](bool answer_is_right) { return answer_is_right ? rig.service().inputs : "a wrong answer"; };

  EXPECT_EQ(saw(host.detect(bank, "o") == sim::Selection{true, true, false}), "@8000000 b1 o");
  EXPECT_EQ(saw(host.findChipInDb(bank) == sim::Selection{false, true, false}), "a000000100000071 0 1 0 NULL s NULL");
  EXPECT_EQ(saw(host.driverValid(bank).err_msg == "a\"b"), "b1 [5,]");
  EXPECT_EQ(saw(host.driverVersion(bank, 9).value == "v1"), "b1 9 1");
  // Only the last request's inputs remain, and && stops at the first wrong answer, so "b1" means
  // that all three were sent and answered correctly.
  EXPECT_EQ(saw(host.getFlashType(bank) == 2 && host.getAgentSize(bank) == 62 && host.asynchronousErase(bank)), "b1");
  // The id travels as 0xffffffff and must come back as the signed value -1.
  EXPECT_EQ(saw(host.startBlockErase(bank, 3) == sim::Outcome{-1, "no"}), "erase b1 3 1");
  EXPECT_EQ(saw(host.blockErased(bank, 3).value), "erased b1 3 1");
  EXPECT_EQ(saw(host.copyToFlash(bank, 3, 4, 5, 6, false) == sim::Outcome{}), "b1 3 @4 @5 @6 0");
  EXPECT_EQ(saw(host.programDirect(bank, 3, bytes, 6).id == -1), "b1 3 [1,fe,] @6 1");
  EXPECT_EQ(saw(host.blockCrc(bank, 3).value == 0xCBF43926), "b1 3 1");
  EXPECT_EQ(saw(host.verify(bank, 3, bytes).value), "b1 3 [1,fe,] 1");
  EXPECT_EQ(saw(host.readArray(bank, 6, 2).value == bytes), "b1 @6 2 1");
  EXPECT_EQ(saw(host.blankMap(bank, 3, 8, 2).value == bytes), "b1 3 8 2 1");
  EXPECT_EQ(saw(host.reset(bank, 3).id == -1), "reset b1 3 1");

  // Once the service answers that block 3 is done, the bank's timer must be released, from 3 to
  // -1, and the block listed as erased.
  bank.timed_block = 3;
  EXPECT_EQ(saw(host.blockEraseDone(bank, 3, false).value), "done b1 3 0");
  EXPECT_EQ(bank.timed_block, -1);
  EXPECT_EQ(bank.erased_blocks, std::set{3});
}

}  // namespace
