/*
 * Exercises the callbacks through which a flash driver asks its host for target access and bank
 * state. A rig joins the test service to a simulated host; drive() runs a lambda while a request
 * of that host is being served, which the callbacks need in order to have a connection to send on.
 * The host records requests in its transcript and answers from its simulated target, or with the
 * text given to answerWith until that is replaced. The tests check both directions, then errors,
 * lost connections, logging, nesting and the idle retry handler.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/services/flash/test_service.h"
#include "tests/support/fake_host_log.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

constexpr uint64_t kRam = TinyTarget::kRam;

struct DriverCallbacks : testing::Test, ServiceRig {
  // The requests since the last call, one to a line, without the handle that each begins with.
  std::string sent() {
    std::string lines;
    // Taking the transcript out leaves it empty, which is what limits the next call to newer
    // requests.
    for (const sim::Request& request : std::exchange(host.transcript, {})) {
      // A text without a space makes find return npos, and substr throws on a position past the
      // end, so the position is clamped to the size.
      lines += request.name + request.text.substr(std::min(request.text.find(' '), request.text.size())) + "\n";
    }
    return lines;
  }

  FlashError err;
};

TEST_F(DriverCallbacks, AccessTargetMemory) {
  const uint8_t bytes[] = {0x11, 0x22};
  const uint16_t halves[] = {0x4433};
  const uint32_t words[] = {0x88776655};
  drive([&] {
    // The four writes fill ten adjacent bytes, 2 + 2 + 4 + 2, which the last read fetches in one
    // go; the target is little-endian, so 0x4433 comes back as 0x33, 0x44.
    target_writearray8(ti, kRam, bytes, 2, false, true, &err);
    target_writearray16(ti, kRam + 2, halves, 1, true, false, &err);
    // Without an error record the request carries einfo_set:0x0, which tells the host that no one
    // takes the error.
    target_writearray32(ti, kRam + 4, words, 1, true, true, nullptr);
    target_write(ti, kRam + 8, 16, 0xAA99, &err);
    EXPECT_EQ(target_read(ti, kRam + 4, 32, &err), 0x88776655U);
    Bytes back(10);
    target_readarray8(ti, kRam, back.data(), 10, &err);
    EXPECT_EQ(back, (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}));
  });
  EXPECT_EQ(err.code, 0);
  EXPECT_EQ(sent(),
            "target_writearray8 address:{ 0x020000000  } data:{ count:0x2 data:(0x2 )[ 0x11 0x22  ]  } "
            "instructions:0x0 blockwrite:0x1 einfo_set:0x1 \n"
            "target_writearray16 address:{ 0x020000002  } data:{ count:0x1 data:(0x1 )[ 0x4433  ]  } "
            "instructions:0x1 blockwrite:0x0 einfo_set:0x1 \n"
            "target_writearray32 address:{ 0x020000004  } data:{ count:0x1 data:(0x1 )[ 0x88776655  ]  } "
            "instructions:0x1 blockwrite:0x1 einfo_set:0x0 \n"
            "target_write address:{ 0x020000008  } bits:0x10 data:0x00000aa99 einfo_set:0x1 \n"
            "target_read address:{ 0x020000004  } bits:0x20 einfo_set:0x1 \n"
            "target_readarray8 address:{ 0x020000000  } size:0xa einfo_set:0x1 \n");
}

TEST_F(DriverCallbacks, RunTheTarget) {
  drive([&] {
    // The value needs 33 bits, so a cut to 32 anywhere on the way there or back would show.
    target_regwrite(ti, "pc", 0x123456789, true, &err);
    EXPECT_EQ(target_regread(ti, "pc", &err), 0x123456789U);
    EXPECT_EQ(target_set_bp(ti, kRam + 2, 16, &err), 7U);
    EXPECT_EQ(host.breakpoints.at(7), kRam + 2);
    // The eight numbers fill the agent's fields in order; the first is the start address, which
    // the target's pc holds afterwards.
    target_run(ti, {0x100000001, 2, 3, 4, 5, 6, 7, 8}, &err);
    target_clear_bp(ti, 7);
    EXPECT_EQ(target_ptr_bits(ti, &err), 32);
  });
  EXPECT_EQ(err.code, 0);
  EXPECT_EQ(target.pc, 0x100000001U);
  EXPECT_TRUE(host.breakpoints.empty());
  EXPECT_EQ(sent(),
            "target_regwrite regname:\"pc\" data:0x123456789 is_addr:0x1 einfo_set:0x1 \n"
            "target_regread regname:\"pc\" einfo_set:0x1 \n"
            "target_set_bp address:{ 0x020000002  } bits:0x10 einfo_set:0x1 \n"
            "target_run agent:{ start_addr:{ 0x100000001  } finish_addr:{ 0x000000002  } agent_size:0x3 "
            "safe_begin:{ 0x000000004  } safe_length:0x5 wait_cycle_begin_off:0x6 wait_cycle_size:0x7 "
            "timeout_ms:0x8  } einfo_set:0x1 \n"
            "target_clear_bp bpid:0x7 \n"
            "target_ptr_bits einfo_set:0x1 \n");
}

TEST_F(DriverCallbacks, DescribeTheTargetAndItsBanks) {
  // A base above 32 bits shows that the high half of an address survives the trip.
  const sim::HostBank& second = host.addBank(0x108080000);
  bank.device_bits = 16;
  bank.chip_bits = 8;
  bank.shadow = true;
  drive([&] {
    EXPECT_EQ(get_ti(bi), ti);
    EXPECT_EQ(get_bi(ti, 1), second.handle);
    EXPECT_EQ(get_base_address(second.handle), 0x108080000U);
    EXPECT_FALSE(is_big_endian(ti));
    set_big_endian(ti, true);
    EXPECT_TRUE(is_big_endian(ti));
    EXPECT_EQ(get_target_ram_bytes(ti), 2048);
    EXPECT_EQ(get_agent_start_addr(ti), kRam);
    EXPECT_EQ(get_block_alignment(ti), 4);
    EXPECT_EQ(get_device_bits(bi), 16);
    EXPECT_EQ(get_chip_bits(bi), 8);
    EXPECT_TRUE(is_shadow_bank(bi));
    EXPECT_FALSE(unlock_blocks_enabled(bi));
    // This 3 is the host's answer; the tests further down get 1 when the callback is not offered
    // and 0 without a connection.
    EXPECT_EQ(svc_flash_version(), 3);
  });
}

TEST_F(DriverCallbacks, KeepABanksStateWithTheHost) {
  drive([&] {
    const uint32_t words[] = {1, 0xFFFFFFFE};
    set_arch_info(bi, words, 2);
    std::array<uint32_t, 3> back = {9, 9, 9};
    // Asks for three words where two are stored: the third keeps its 9, so only what the host has
    // is written.
    get_arch_info(bi, back.data(), 3);
    EXPECT_EQ(back, (std::array<uint32_t, 3>{1, 0xFFFFFFFE, 9}));

    set_device_ports(bi, 2, 1);
    EXPECT_EQ(std::pair(*bank.device_width, *bank.chip_width), std::pair(2, 1));
    set_erased_val(bi, 0x80);
    EXPECT_EQ(bank.erased_value, 0x80U);

    // Region 0 is one block of 0x100 bytes; region 1 starts at offset 0x100 with block 1 and has
    // four blocks of 0x800. That makes 5 blocks and 0x100 + 4 * 0x800 = 0x2100 bytes, and puts
    // block 2 at 0x100 + 0x800 = 0x900.
    set_ebr(bi, 0, 0, 0, 1, 0x100, false, 0);
    set_ebr(bi, 1, 0x100, 1, 4, 0x800, true, 2);
    EXPECT_EQ(f2_block_count(bi), 5);
    EXPECT_EQ(f2_device_size(bi), 0x2100U);
    EXPECT_EQ(f2_block_address(bi, 2), 0x08000900U);
    EXPECT_EQ(f2_block_offset(bi, 2), 0x900U);
    EXPECT_EQ(f2_block_size(bi, 2), 0x800U);
    EXPECT_EQ(get_page_bytes(bi, 2), 2);
    EXPECT_TRUE(f2_block_valid(bi, 2));
    EXPECT_FALSE(f2_block_valid(bi, 0));

    const Bytes data = {0x80, 0x80, 0x80, 1};
    Bytes buffer(4);
    int32_t copied = 0;
    set_block_buffer(bi, 2, data.data(), 4, &copied);
    EXPECT_EQ(copied, 4);
    EXPECT_TRUE(block_touched(bi, 2));
    get_block_buffer(bi, 2, buffer.data(), 4, &copied);
    EXPECT_EQ(std::pair(buffer, copied), std::pair(data, 4));
    // The map has one byte for each page of 2 bytes: 0x80 0x80 matches the erased value and gives
    // 1, 0x80 0x01 gives 0. Only these two are copied, so the buffer's last two bytes are still
    // those of the block.
    get_blank_map(bi, 2, buffer.data(), 4, &copied);
    EXPECT_EQ(std::pair(buffer, copied), std::pair(Bytes{1, 0, 0x80, 1}, 2));

    set_block_erase_timeout_s(bi, 50);
    EXPECT_EQ(get_block_erase_timeout_s(bi), 50);
    EXPECT_EQ(get_timed_block(bi), -1);
    // Moving the clock before the timer starts shows that elapsed time counts from the start, 107
    // - 100 = 7, and not from zero.
    host.advanceClock(100);
    start_block_timer(bi, 3);
    host.advanceClock(7);
    EXPECT_EQ(get_timed_block(bi), 3);
    EXPECT_EQ(block_erase_elapsed_s(bi, 3), 7);

    mark_bank_setup(bi);
    EXPECT_TRUE(is_bank_setup(bi));
    bank_clear(bi);
    EXPECT_FALSE(is_bank_setup(bi));
  });
}

TEST_F(DriverCallbacks, ShowText) {
  drive([&] {
    // Quotes, a backslash, a newline and a percent sign have to arrive unchanged: the text is
    // quoted for the trip and not used as a format.
    print_string(ti, 2, "a \"%s\"\\\n", true, false);
    print_target_string(ti, false, "b", true);
    print_plain_string(nullptr);
    log_message(ti, "logged");
    set_status_message("status");
  });
  EXPECT_EQ(host.printed, (std::vector<sim::Printed>{
                              {2, "a \"%s\"\\\n", true, false}, {-1, "b", false, true}, {-1, "", false, false}}));
  // A null string travels as null and is printed as empty; a plain string names no target or bank.
  EXPECT_EQ(host.transcript[2].text, "ti:0x000000000 bank:0xffffffff str:null error:0x0 verbose_only:0x0 ");
  EXPECT_EQ(host.logged, Lines{"logged"});
  EXPECT_EQ(host.status_message, "status");
}

TEST_F(DriverCallbacks, FitOddAnswersToTheCaller) {
  drive([&] {
    answerWith("count:0x10001 page_bytes:0x10002 setup:0x100 ");
    // Count and page size keep their low 16 bits, 0x10001 becoming 1, but a flag is true for any
    // nonzero value: cutting 0x100 to a byte would wrongly give false.
    EXPECT_EQ(f2_block_count(bi), 1);
    EXPECT_EQ(get_page_bytes(bi, 0), 2);
    EXPECT_TRUE(is_bank_setup(bi));
    // The answer has neither an address nor a value; missing fields read as 0 and are not an
    // error.
    EXPECT_EQ(get_base_address(bi), 0U);
    EXPECT_EQ(target_read(ti, 0, 32, &err), 0U);
    EXPECT_EQ(err.code, 0);

    char text[] = "????";
    answerWith("cpu_string:\"abcdef\" ");
    // A size of 4 leaves room for three characters and the terminator, and a size of 1 for the
    // terminator alone.
    get_cpu_string(ti, text, 4);
    EXPECT_STREQ(text, "abc");
    get_cpu_string(ti, text, 1);
    EXPECT_STREQ(text, "");

    Bytes buffer(3);
    answerWith("data:{ count:0x3 data:(0x3 )[ 0x1 0x2 0x3  ]  } ");
    // Three bytes arrive, but no more than the caller's size is stored, and a negative size stores
    // nothing, so the last byte stays 0.
    target_readarray8(ti, 0, buffer.data(), 2, nullptr);
    target_readarray8(ti, 0, buffer.data() + 2, -1, nullptr);
    EXPECT_EQ(buffer, (Bytes{1, 2, 0}));

    // The host's bytes_copied counts only as far as the bytes that came.
    const struct {
      std::string answer;
      int32_t bufsize;
      Bytes buffer;
      int32_t copied;
    } blocks[] = {
        {"buffer:{ count:0x8 data:(0x2 )[ 0x7 0x8  ]  } bytes_copied:0x8 ", 2, {7, 8, 0}, 2},
        {"buffer:{ count:0x8 data:(0x2 )[ 0x7 0x8  ]  } bytes_copied:0x8 ", 3, {7, 8, 0}, 2},
        {"buffer:{ count:0x3 data:(0x3 )[ 0x4 0x5 0x6  ]  } bytes_copied:0x7fffffff ", 3, {4, 5, 6}, 3},
        {"buffer:{ count:0x3 data:(0x3 )[ 0x4 0x5 0x6  ]  } bytes_copied:0xfffffff0 ", 3, {4, 5, 6}, 0},
    };
    // The count is held to what arrived: a claim of 8 with two bytes gives 2. 0xfffffff0 is
    // negative as a signed number and gives 0, although the three bytes are still stored.
    for (const auto& block : blocks) {
      SCOPED_TRACE(block.answer);
      answerWith(block.answer);
      // Clears what the row before left, so that a byte that was not written shows as 0.
      std::ranges::fill(buffer, 0);
      int32_t copied = 0;
      get_block_buffer(bi, 0, buffer.data(), block.bufsize, &copied);
      EXPECT_EQ(std::pair(buffer, copied), std::pair(block.buffer, block.copied));
    }

    // The answer in force has no address, so the one passed in comes back unchanged.
    EXPECT_EQ(target_pad_addr32(ti, 0x80000000), 0x80000000U);
    answerWith("address:{ 0xffffffff80000000  } ");
    EXPECT_EQ(target_pad_addr32(ti, 0x80000000), 0xFFFFFFFF80000000U);
    // An address that already has high bits is returned as it is, whatever the host answers.
    EXPECT_EQ(target_pad_addr32(ti, 0x180000000), 0x180000000U);
    EXPECT_TRUE(host.transcript.back().text.ends_with(" addr32:0x80000000 "));
  });
}

TEST_F(DriverCallbacks, TheRecordKeepsTheFirstError) {
  drive([&] {
    // This failure has to outlast both the successful read and the failing register read that
    // follow with the same record.
    target_read(ti, 0x40, 32, &err);
    target_read(ti, kRam, 32, &err);
    target_regread(ti, "r99", &err);
    EXPECT_EQ(err.code, sim::Host::kTargetError);
    EXPECT_STREQ(err.msg, "Cannot read memory at 0x40");

    err = {};
    // The record holds 255 characters and a terminator; a longer message is cut and not written
    // past its end.
    answerWith("einfo:{ id:0x5 str:\"" + std::string(300, 'x') + "\"  } ");
    target_write(ti, 0, 32, 0, &err);
    EXPECT_EQ(err.msg, std::string(255, 'x'));

    // Resetting the code alone reopens the record: the next error is taken, and its null text also
    // replaces the old message with an empty one.
    err.code = 0;
    answerWith("einfo:{ id:0xffffffff str:null  } ");
    target_write(ti, 0, 32, 0, nullptr);
    target_write(ti, 0, 32, 0, &err);
    EXPECT_EQ(std::pair(err.code, std::string(err.msg)), std::pair(-1, std::string()));
  });
}

// Calls the callbacks in a state where none can be answered. Those with an error record must
// report -1 and the given reason, and the others must hand back defined values. The handles are
// arbitrary, as no request gets through.
void expect_no_answers(const std::string& reason) {
  // Static, because lambdas without captures, which convert to function pointers, can still use
  // it.
  static uint8_t byte = 0x55;
  void (*const operations[])(FlashError*) = {
      [](FlashError* err) { EXPECT_EQ(target_read(1, 0, 32, err), 0U); },
      [](FlashError* err) { target_readarray8(1, 0, &byte, 1, err); },
      [](FlashError* err) { target_write(1, 0, 32, 0, err); },
      [](FlashError* err) { target_writearray8(1, 0, nullptr, 0, false, false, err); },
      [](FlashError* err) { target_writearray16(1, 0, nullptr, 0, false, false, err); },
      [](FlashError* err) { target_writearray32(1, 0, nullptr, 0, false, false, err); },
      [](FlashError* err) { target_regread(1, "pc", err); },
      [](FlashError* err) { target_regwrite(1, "pc", 0, false, err); },
      [](FlashError* err) { target_set_bp(1, 0, 16, err); },
      [](FlashError* err) { target_run(1, {}, err); },
      [](FlashError* err) { target_ptr_bits(1, err); },
  };
  for (const auto operation : operations) {
    FlashError err;
    operation(&err);
    EXPECT_EQ(std::pair(err.code, std::string(err.msg)), std::pair(-1, reason));
    // The same failure without a record must simply be dropped.
    operation(nullptr);
  }
  EXPECT_EQ(byte, 0x55);

  char text[] = "?";
  // Starts nonzero to show that a failed call resets the count.
  int32_t copied = 9;
  get_cpu_string(1, text, 2);
  get_block_buffer(1, 0, nullptr, 0, &copied);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(get_ti(1), 0U);
  // Failure gives the invalid address, which keeps it apart from the 0 that an answer without an
  // address yields.
  EXPECT_EQ(get_base_address(1), kInvalidAddress);
  EXPECT_EQ(target_pad_addr32(1, 4), kInvalidAddress);
}

TEST(UnansweredCallbacks, FailWithoutACurrentServer) {
  expect_no_answers("No request of the host is being served.");
  EXPECT_EQ(svc_flash_version(), 0);
}

TEST(UnansweredCallbacks, FailWhenTheHostDoesNotOfferThem) {
  const std::vector<std::string> all = ServiceRig().host.offered();
  // Passes the full list of what a normal host offers as the callbacks to leave out, so this host
  // offers none.
  ServiceRig rig({all.begin(), all.end()});
  rig.drive([] {
    expect_no_answers("[send]: sending a message the other side does not support");
    EXPECT_EQ(svc_flash_version(), 1);
  });
  // The sender refuses before anything goes out, so the host sees no request.
  EXPECT_TRUE(rig.host.transcript.empty());
}

TEST(UnansweredCallbacks, FailOnceTheConnectionIsLost) {
  const std::pair<sim::Fault, std::string> cases[] = {{sim::Fault::cut, "[send]: virtual connection is down"},
                                                      {sim::Fault::garbage, "[send]: physical connection is down"}};
  for (const auto& [fault, reason] : cases) {
    ServiceRig rig;
    // The fault strikes at the second request, so the read below still works and the write is the
    // first to fail.
    rig.host.inject(fault, 2);
    rig.drive([&, &reason = reason] {
      FlashError err;
      target_read(rig.ti, kRam, 32, &err);
      EXPECT_EQ(err.code, 0);
      target_write(rig.ti, kRam, 8, 1, &err);
      EXPECT_EQ(err.code, -1);
      // Just some text is required here, as the call that meets the fault may word it differently
      // from the later ones, which must all give the case's reason.
      EXPECT_STRNE(err.msg, "");
      expect_no_answers(reason);
      EXPECT_EQ(svc_flash_version(), 0);
    });
    EXPECT_FALSE(rig.host.connected());
    // Holds the read and the failed write; later callbacks fail without sending.
    EXPECT_EQ(rig.host.transcript.size(), 2U);
    // A failed call has to unwind its nesting too, or these depths would stay raised for the tests
    // that follow.
    EXPECT_EQ(Stack.depth, 0U);
    EXPECT_EQ(STPTransport::getMessageDepth(), 0);
  }
}

TEST_F(DriverCallbacks, AreLoggedInsideAScope) {
  drive([&] {
    FakeHostLog log;
    answerWith("einfo:{ id:0x2 str:\"no\"  } val:0x100000005 ");
    // Handles that differ from the rig's make the logged arguments predictable.
    target_read(1, 0x08000000, 32, &err);
    target_run(1, {1, 2, 3, 4, 5, 6, 7, 8}, nullptr);
    mark_bank_setup(2);
    svc_flash_version();
    // The log pairs a SEND with a RECV for each call, even where the answer carries nothing;
    // fields missing from the answer are logged as zero.
    EXPECT_EQ(log.texts("STP__FlashDriver [2,1]"),
              (Lines{"SEND: target_read: ti:0x1, address:0000000008000000, bits:0x20, einfo_set:0x1",
                     "RECV: target_read: einfo:{id:0x2 str:\"no\"}, val:0x100000005",
                     "SEND: target_run: ti:0x1, agent:{start_addr:0000000000000001 finish_addr:0000000000000002 "
                     "agent_size:0x3 safe_begin:0000000000000004 safe_length:0x5 wait_cycle_begin_off:0x6 "
                     "wait_cycle_size:0x7 timeout_ms:0x8}, einfo_set:0x0",
                     "RECV: target_run: einfo:{id:0x2 str:\"no\"}", "SEND: mark_bank_setup: bi:0x2",
                     "RECV: mark_bank_setup: ", "SEND: svc_flash_version: ", "RECV: svc_flash_version: version:0x0"}));
    EXPECT_EQ(log.scopes().front(), "FlashDriver[2,1]::send_target_read");
  });
  EXPECT_EQ(host.transcript.front().text, "ti:0x000000001 address:{ 0x008000000  } bits:0x20 einfo_set:0x1 ");
}

TEST_F(DriverCallbacks, ServeANestedRequestWhileTheyWait) {
  host.on_request = [&](const sim::Request& request) -> sim::Text {
    // While the service waits for the answer to get_ti, the host makes a request of its own. The
    // test on the name is needed because get_chip_bits comes through this handler as well and
    // would otherwise nest without end.
    if (request.name == "get_ti") drive([&] { EXPECT_EQ(get_chip_bits(bi), 32); });
    // Having no text of its own to give leaves the host to its usual answer.
    return std::nullopt;
  };
  drive([&] { EXPECT_EQ(get_ti(bi), ti); });
  EXPECT_EQ(sent(), "get_ti \nget_chip_bits \n");
}

TEST_F(DriverCallbacks, SendRoutinesClearAllOutputsButAddresses) {
  // The outputs start with stale values, so that clearing them can be seen although nothing is
  // sent.
  FlashDriverEInfo einfo{5, GenString(gen_strdup("old"))};
  uint64_t value = 5;
  gadr address(5U);
  STPStatus status;
  service().markSendDown();
  service().send_target_read(ti, gadr(), 32, true, &einfo, &value, nullptr, &status);
  // No status is passed here, so the code checked below is that of the first call. The address
  // keeps its 5: a caller that wants a fallback has to set it beforehand.
  service().send_get_base_address(bi, &address, nullptr, nullptr);
  EXPECT_EQ(status.code, STP_ERR_IO);
  EXPECT_TRUE(einfo.id == 0 && !einfo.str && value == 0);
  EXPECT_EQ(address.lo, 5U);
}

TEST_F(DriverCallbacks, TheIdleRetryHandlerRunsTheEventLoopUntilTheConnectionIsDown) {
  RetryHandler& handler = *service().idleRetryHandler();
  EXPECT_NE(&handler, service().getRetryHandler());
  EXPECT_EQ(handler.getLimit(), 10000);
  handler.start();

  // No wake follows, so only the event loop's listener can find this request.
  link.write(host.connection().id(),
             sim::encode({.source = 1, .destination = 2, .type = 14, .id = 12, .body = "x bi:0x9 "}));
  // One wait lets the event loop find the written request and serve it, which leaves its argument
  // 9 in the service's inputs.
  handler.waitForRetry();
  EXPECT_EQ(service().inputs, "9");
  EXPECT_TRUE(handler.retryOp());

  FakeHostLog log;
  service().setConnectionDown();
  // False ends the retrying once the connection is down, since waiting longer could bring no
  // answer.
  EXPECT_FALSE(handler.retryOp());
  EXPECT_EQ(log.texts("retryOp"), Lines{"bool IdleConnRetryHandler::retryOp(): Connection down"});
}

}  // namespace
