// A FlashDriver service without a driver, connected to the simulated host in process.
#pragma once

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "services/flash/driver_callbacks.h"
#include "services/flash/protocol/flashdriver_server.h"
#include "services/flash/service_table.h"
#include "shared/indgen/concat.h"
#include "shared/owners/scope_exit.h"
#include "sim/host/host.h"
#include "sim/host/in_process_link.h"

// Each handler notes its inputs and gives fixed outputs; get_detect_rank first runs `script`, as a driver would.
class TestService : public FlashDriver_Server {
 public:
  static constexpr const char* kName = "test_service";

  // Registers the factory once, and returns the service's name.
  static const char* registered() {
    // Both statics are set up on the first call and must outlive every connection, as the factory
    // is given the creator's address. Being local to a member function, the class may use the
    // private constructor.
    static struct Creator final : FlashDriverCreator {
      STPSpecClass* create(STPTransport* transport, int local, int remote) override {
        return new TestService(transport, local, remote);
      }
    } creator;
    static auto* factory = new FlashDriver_ServiceFactory(&creator, kName);
    return factory->getServiceName();
  }

  // Rises in the constructor and falls in the destructor, so a test can see whether the end of a
  // connection destroyed its service.
  static inline int live = 0;

  std::function<void()> script;
  std::string inputs;  // Of the latest request, in hexadecimal and in the order of the handler's parameters.

 private:
  TestService(STPTransport* transport, int local, int remote) : FlashDriver_Server(transport, local, remote) { ++live; }
  ~TestService() override { --live; }

  // Takes the integers and bool by conversion: true shows as 1, and a negative int32_t is extended
  // to 64 bits, so -1 gives sixteen f digits.
  static void show(std::ostream& out, uint64_t number) { out << number; }
  static void show(std::ostream& out, gadr address) { out << '@' << gadr_to_u64(address); }
  static void show(std::ostream& out, const char* text) { out << (text ? text : "NULL"); }
  template <typename Element>
  static void show(std::ostream& out, const FlashDriverArray<Element>& array) {
    out << '[';
    // Widened to uint32_t, since a uint8_t would be written as a character. The bytes 01 FE show
    // as [1,fe,].
    for (const uint32_t element : array.elements()) out << element << ',';
    out << ']';
  }

  // Each value goes out after a space and substr drops the first space, so at least one value is
  // needed. For example "erase", 16, 3 and true become: erase 10 3 1.
  void note(const auto&... values) {
    std::ostringstream out;
    ((out << std::hex << ' ', show(out, values)), ...);
    inputs = out.str().substr(1);
  }

  // Leaves einfo alone unless the host asked for it. The handlers still set their other outputs,
  // so a reply can carry an error and data together.
  static void fail(bool einfo_set, FlashDriverEInfo* einfo) {
    if (einfo_set) *einfo = {-1, GenString(gen_strdup("no"))};
  }

  // read_array and blank_map copy from here with the size that the host asks for, so a test must
  // not ask for more than two bytes.
  static constexpr uint8_t kBytes[] = {0x01, 0xFE};

  // clang-format off
  void get_detect_rank(int32_t* rank) override {
    // The script stands in for a driver, whose callbacks find their connection through
    // currentFlashDriverServer; the scope puts the old value back afterwards.
    const ScopedValue current(currentFlashDriverServer, this);
    // Taken out before it runs, so a later or nested get_detect_rank does not run it again.
    if (const auto once = std::exchange(script, nullptr)) once();
    inputs.clear();
    *rank = 40;
  }
  void detect(gadr base, uint64_t bi, bool* detected, bool* algorithms, bool*, const char* option) override {
    note(base, bi, option); *detected = *algorithms = true;
  }
  void start_block_erase(uint64_t bi, int32_t block, bool set, FlashDriverEInfo* einfo) override {
    // Some handlers take the same inputs, so a leading word shows which of them ran.
    note("erase", bi, block, set); fail(set, einfo);
  }
  void block_erase_done(uint64_t bi, int32_t block, bool set, FlashDriverEInfo* einfo, bool* done) override {
    note("done", bi, block, set); fail(set, einfo); *done = true;
  }
  void copy_to_flash(uint64_t bi, int32_t block, gadr start, gadr end, gadr flash, bool set,
                     FlashDriverEInfo* einfo) override {
    note(bi, block, start, end, flash, set); fail(set, einfo);
  }
  void program_direct(uint64_t bi, int32_t block, const FlashDriverArray8& buffer, gadr start, bool set,
                      FlashDriverEInfo* einfo) override {
    note(bi, block, buffer, start, set); fail(set, einfo);
  }
  void verify(uint64_t bi, int32_t block, const FlashDriverArray8& buffer, bool set, FlashDriverEInfo* einfo,
              bool* good) override {
    note(bi, block, buffer, set); fail(set, einfo); *good = true;
  }
  void reset(uint64_t bi, int32_t block, bool set, FlashDriverEInfo* einfo) override {
    note("reset", bi, block, set); fail(set, einfo);
  }
  void asynchronous_erase(uint64_t bi, bool* async) override { note(bi); *async = true; }
  void driver_valid(uint64_t bi, const FlashDriverArray32& words, bool* valid, GenString* message) override {
    note(bi, words); *valid = true; message->reset(gen_strdup("a\"b"));
  }
  void get_flash_type(uint64_t bi, int32_t* type) override { note(bi); *type = 2; }
  void driver_version(uint64_t bi, GenString* text, int32_t size, bool set, FlashDriverEInfo* einfo) override {
    note(bi, size, set); fail(set, einfo); text->reset(gen_strdup("v1"));
  }
  void find_chip_in_db(uint64_t ti, int32_t bank, bool*, bool algorithms_in, bool geometry_in, bool* algorithms,
                       bool* geometry, const char* user, const char* site, const char* site_default) override {
    // The two input flags come back as outputs, so the reply shows whether each arrived in its own
    // place.
    note(ti, bank, algorithms_in, geometry_in, user, site, site_default);
    *algorithms = algorithms_in; *geometry = geometry_in;
  }
  void get_agent_size(uint64_t bi, int32_t* size) override { note(bi); *size = 62; }
  void block_crc(uint64_t bi, int32_t block, bool set, FlashDriverEInfo* einfo, uint64_t* crc) override {
    note(bi, block, set); fail(set, einfo); *crc = 0xCBF43926;
  }
  void read_array(uint64_t bi, gadr address, int32_t size, FlashDriverArray8* data, bool set,
                  FlashDriverEInfo* einfo) override {
    note(bi, address, size, set); fail(set, einfo); *data = FlashDriverArray8::copyOf(kBytes, size);
  }
  void block_erased(uint64_t bi, int32_t block, bool set, FlashDriverEInfo* einfo, bool* erased) override {
    note("erased", bi, block, set); fail(set, einfo); *erased = true;
  }
  void blank_map(uint64_t bi, int32_t block, int32_t page_bytes, FlashDriverArray8* map, int32_t map_bytes, bool set,
                 FlashDriverEInfo* einfo) override {
    note(bi, block, page_bytes, map_bytes, set); fail(set, einfo); *map = FlashDriverArray8::copyOf(kBytes, map_bytes);
  }
  // clang-format on
};

// 64 bytes of little-endian memory and one register.
class TinyTarget : public sim::Target {
 public:
  static constexpr uint64_t kRam = 0x20000000;

  std::string cpuString() const override { return "tiny cpu"; }
  bool bigEndian() const override { return false; }

  std::optional<uint64_t> read(uint64_t address, int bits) override {
    // Below kRam the unsigned difference wraps to a huge number, so one comparison covers both
    // ends. For 32 bits the limit is 64 - 4 = 60: 0x2000003C can be read and 0x2000003D cannot.
    if (address - kRam > ram.size() - bits / 8) return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < bits / 8; ++i) value |= uint64_t{ram[address - kRam + i]} << 8 * i;
    return value;
  }
  bool write(uint64_t address, int bits, uint64_t value) override {
    // The read serves as the range check, so a write that does not fit changes no byte.
    if (!read(address, bits)) return false;
    for (int i = 0; i < bits / 8; ++i) ram[address - kRam + i] = value >> 8 * i;
    return true;
  }

  std::optional<uint64_t> readRegister(std::string_view name) override {
    return name == "pc" ? std::optional(pc) : std::nullopt;
  }
  // The comma makes the result true even when the value written is 0; any other name fails and
  // leaves pc as it is.
  bool writeRegister(std::string_view name, uint64_t value) override { return name == "pc" && (pc = value, true); }

  std::optional<int> setBreakpoint(uint64_t, int) override { return 7; }
  bool clearBreakpoint(int id) override { return id == 7; }
  sim::RunResult run(uint64_t start) override { return pc = start, sim::RunResult::reached; }

  std::vector<uint8_t> ram = std::vector<uint8_t>(64);
  uint64_t pc = 0;
};

// One connection to a TestService. At its end, the host must have had nothing to complain about.
struct ServiceRig {
  explicit ServiceRig(std::set<std::string> left_out = {})
      : host(link, target, {.service = TestService::registered(), .left_out = std::move(left_out)}) {}

  ~ServiceRig() {
    EXPECT_EQ(host.problems, std::vector<std::string>());
    EXPECT_EQ(link.failure(), "");
  }

  TestService& service() {
    // Looked up by the connection's id on each call, so do not keep the reference past the
    // connection. The cast holds because host was given the name from registered().
    return static_cast<TestService&>(*sharedObjectServiceTable->findService(host.connection().id()));
  }

  // Runs `driver` inside a request of the host.
  void drive(const std::function<void()>& driver) {
    bool ran = false;
    // ran is set only when driver returns. Both are captured by reference, which holds because
    // getDetectRank runs the script before it returns.
    service().script = [&] { driver(), ran = true; };
    host.getDetectRank();
    EXPECT_TRUE(ran);
  }

  // The host answers every request with these fields.
  void answerWith(const std::string& fields) {
    // Copies fields, since the handler outlives this call and stays until on_request is set again.
    host.on_request = [fields](const sim::Request&) { return fields; };
  }

  // Members are built in this order and destroyed in reverse: host needs target and link first,
  // and bank and bi need host.
  TinyTarget target;
  sim::InProcessLink link{{initializeService, negotiate, driveIdle, shutdownService}};
  sim::Host host;
  sim::HostBank& bank = host.addBank(0x08000000);
  const uint64_t bi = bank.handle;
  const uint64_t ti = sim::Host::kTargetHandle;
};
