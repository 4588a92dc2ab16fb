// The service that the library offers: FlashDriver requests, answered by the STM32 driver.
#include "services/flash/error_record.h"
#include "services/flash/protocol/flashdriver_server.h"
#include "services/flash/stm32/driver.h"
#include "shared/indgen/concat.h"
#include "shared/indgeninit/load_order.h"
#include "shared/owners/never_destroyed.h"
#include "shared/owners/scope_exit.h"

namespace {

// The frame round a driver operation. It points the driver callbacks at the server and, when the host asked for error
// information, fills that in at its end.
class DriverCall {
 public:
  explicit DriverCall(FlashDriver_server_Impl* server, bool einfo_set = false, FlashDriverEInfo* einfo = nullptr)
      : current_server_(currentFlashDriverServer, server), einfo_(einfo_set ? einfo : nullptr) {}
  ~DriverCall() {
    if (einfo_) *einfo_ = {error_.code, GenString(gen_strdup(error_.msg))};
  }

  FlashError* err() { return einfo_ ? &error_ : nullptr; }

 private:
  ScopedValue<FlashDriver_server_Impl*> current_server_;
  FlashDriverEInfo* einfo_ = nullptr;
  FlashError error_;
};

void refuse(bool einfo_set, FlashDriverEInfo* einfo, const char* message) {
  if (einfo_set) *einfo = {kNotSupported, GenString(gen_strdup(message))};
}

class STM32Flash_Server final : public FlashDriver_Server {
 public:
  using FlashDriver_Server::FlashDriver_Server;

 private:
  static constexpr int32_t kDetectRank = 40;
  static constexpr int32_t kFlashType = 2;

  void onConnectionDown() override {}

  void detect(gadr base, uint64_t bi, bool* detected, bool* algorithms_selected, bool* geometry_selected,
              const char* /*option*/) override {
    DriverCall call(this);
    *detected = stm32_detect(base.lo, bi, algorithms_selected, geometry_selected);
  }

  void find_chip_in_db(uint64_t ti, int32_t bank, bool* /*device_detected*/, bool algorithms_in, bool geometry_in,
                       bool* algorithms_selected, bool* geometry_selected, const char* userdir, const char* sitedir,
                       const char* sitedefaultdir) override {
    DriverCall call(this);
    *algorithms_selected = algorithms_in;
    *geometry_selected = geometry_in;
    stm32_find_chip(ti, bank, geometry_selected, userdir, sitedir, sitedefaultdir);
  }

  void start_block_erase(uint64_t bi, int32_t block, bool einfo_set, FlashDriverEInfo* einfo) override {
    DriverCall call(this, einfo_set, einfo);
    stm32_start_block_erase(bi, block, call.err());
  }

  void block_erase_done(uint64_t bi, int32_t block, bool einfo_set, FlashDriverEInfo* einfo, bool* done) override {
    DriverCall call(this, einfo_set, einfo);
    *done = stm32_block_erase_done(bi, block, call.err());
  }

  void block_erased(uint64_t bi, int32_t block, bool einfo_set, FlashDriverEInfo* einfo, bool* erased) override {
    DriverCall call(this, einfo_set, einfo);
    *erased = stm32_block_erased(bi, block, call.err());
  }

  void get_agent_size(uint64_t bi, int32_t* size) override {
    DriverCall call(this);
    *size = stm32_agent_size(bi);
  }

  void copy_to_flash(uint64_t bi, int32_t block, gadr buf_start_addr, gadr buf_end_addr, gadr flash_start_addr,
                     bool einfo_set, FlashDriverEInfo* einfo) override {
    DriverCall call(this, einfo_set, einfo);
    stm32_copy_to_flash(bi, block, gadr_to_u64(buf_start_addr), gadr_to_u64(buf_end_addr),
                        gadr_to_u64(flash_start_addr), call.err());
  }

  void program_direct(uint64_t bi, int32_t block, const FlashDriverArray8& buffer, gadr start_addr, bool einfo_set,
                      FlashDriverEInfo* einfo) override {
    DriverCall call(this, einfo_set, einfo);
    stm32_program_direct(bi, block, buffer.data.get(), gadr_to_u64(start_addr), buffer.count, call.err());
  }

  void block_crc(uint64_t bi, int32_t block, bool einfo_set, FlashDriverEInfo* einfo, uint64_t* crc) override {
    DriverCall call(this, einfo_set, einfo);
    *crc = stm32_block_crc(bi, block, call.err());
  }

  void get_detect_rank(int32_t* rank) override { *rank = kDetectRank; }
  void asynchronous_erase(uint64_t, bool* async) override { *async = true; }
  void driver_valid(uint64_t, const FlashDriverArray32&, bool* valid, GenString*) override { *valid = true; }
  void get_flash_type(uint64_t, int32_t* ftype) override { *ftype = kFlashType; }

  void verify(uint64_t, int32_t, const FlashDriverArray8&, bool einfo_set, FlashDriverEInfo* einfo, bool*) override {
    refuse(einfo_set, einfo, "Unimplemented driver function verify");
  }

  void reset(uint64_t, int32_t, bool einfo_set, FlashDriverEInfo* einfo) override {
    refuse(einfo_set, einfo, "Unimplemented driver function reset");
  }

  void driver_version(uint64_t, GenString*, int32_t, bool einfo_set, FlashDriverEInfo* einfo) override {
    refuse(einfo_set, einfo, "Unimplemented driver function version");
  }

  void blank_map(uint64_t, int32_t, int32_t, FlashDriverArray8*, int32_t, bool einfo_set,
                 FlashDriverEInfo* einfo) override {
    refuse(einfo_set, einfo, "Unimplemented driver function blank_map");
  }

  // This one says so even when it was not asked for error information.
  void read_array(uint64_t, gadr, int32_t, FlashDriverArray8*, bool, FlashDriverEInfo* einfo) override {
    refuse(true, einfo, "Unimplemented driver function read array");
  }
};

class STM32Flash_ServiceFactory final : public ServiceFactory {
 public:
  STM32Flash_ServiceFactory() : ServiceFactory(isSharedObject ? "stm32Flash_so" : "stm32Flash", kUnlimited, true) {}

  STPSpecClass* create(STPTransport* transport, int localRN, int remoteRN) override {
    return new STM32Flash_Server(transport, localRN, remoteRN);
  }
};

// Registers itself at load.
[[gnu::init_priority(kLoadOrderServiceFactory)]] NeverDestroyed<STM32Flash_ServiceFactory> factory;

}  // namespace
