// The service's side of the FlashDriver protocol: a handler for each request of the host, and a send routine for each
// request to it. Both take the fields in the order of the schema in tables.h, inputs by value and outputs by pointer.
#pragma once

#include <cstdint>

#include "services/flash/gadr/gadr.h"
#include "services/flash/protocol/records.h"
#include "shared/owners/gen_ptr.h"
#include "shared/stp_transport/stp_specclass.h"

class FlashDriver_server_Impl : public STPSpecClass {
 public:
  static constexpr int kServiceRN = 2;
  static constexpr int kHostRN = 1;

  // ---- Requests to the host; driver_callbacks.h says what they mean.
  //
  // Each waits for the reply, and meanwhile serves the requests that the host nests in it. A null `rt` means the
  // endpoint's own handler. Outputs other than addresses are cleared first, and a field that the reply lacks reads as 0
  // or null. Only `status` tells that no reply came; `einfo` is the host's verdict on the operation itself.

  void send_bank_clear(uint64_t bi, RetryHandler* rt, STPStatus* status);
  void send_block_erase_elapsed_s(uint64_t bi, int32_t block, int32_t* elapsed_s, RetryHandler* rt, STPStatus* status);
  void send_block_touched(uint64_t bi, int32_t block, bool* touched, RetryHandler* rt, STPStatus* status);
  void send_f2_block_address(uint64_t bi, int32_t block, gadr* address, RetryHandler* rt, STPStatus* status);
  void send_f2_block_count(uint64_t bi, uint16_t* count, RetryHandler* rt, STPStatus* status);
  void send_f2_block_offset(uint64_t bi, int32_t block, int32_t* offset, RetryHandler* rt, STPStatus* status);
  void send_f2_block_size(uint64_t bi, int32_t block, int32_t* size, RetryHandler* rt, STPStatus* status);
  void send_f2_block_valid(uint64_t bi, int32_t block, bool* valid, RetryHandler* rt, STPStatus* status);
  void send_f2_device_size(uint64_t bi, int32_t* size, RetryHandler* rt, STPStatus* status);
  void send_get_agent_start_addr(uint64_t ti, gadr* addr, RetryHandler* rt, STPStatus* status);
  void send_get_arch_info(uint64_t bi, FlashDriverArray32* arch_info, RetryHandler* rt, STPStatus* status);
  void send_get_base_address(uint64_t bi, gadr* base_address, RetryHandler* rt, STPStatus* status);
  void send_get_bi(uint64_t ti, int32_t bank, uint64_t* bi, RetryHandler* rt, STPStatus* status);
  void send_get_blank_map(uint64_t bi, int32_t block, FlashDriverArray8* buffer, int32_t* bytes_copied,
                          RetryHandler* rt, STPStatus* status);
  void send_get_block_alignment(uint64_t ti, int32_t* block_alignment, RetryHandler* rt, STPStatus* status);
  void send_get_block_buffer(uint64_t bi, int32_t block, FlashDriverArray8* buffer, int32_t* bytes_copied,
                             RetryHandler* rt, STPStatus* status);
  void send_get_block_erase_timeout_s(uint64_t bi, int32_t* timeout_s, RetryHandler* rt, STPStatus* status);
  void send_get_chip_bits(uint64_t bi, int32_t* chip_bits, RetryHandler* rt, STPStatus* status);
  void send_get_cpu_string(uint64_t ti, GenString* cpu_string, RetryHandler* rt, STPStatus* status);
  void send_get_device_bits(uint64_t bi, int32_t* device_bits, RetryHandler* rt, STPStatus* status);
  void send_get_page_bytes(uint64_t bi, int32_t block, int32_t* page_bytes, RetryHandler* rt, STPStatus* status);
  void send_get_target_ram_bytes(uint64_t ti, int32_t* bytes, RetryHandler* rt, STPStatus* status);
  void send_get_ti(uint64_t bi, uint64_t* ti, RetryHandler* rt, STPStatus* status);
  void send_get_timed_block(uint64_t bi, int32_t* block, RetryHandler* rt, STPStatus* status);
  void send_is_bank_setup(uint64_t bi, bool* setup, RetryHandler* rt, STPStatus* status);
  void send_is_big_endian(uint64_t ti, bool* big_endian, RetryHandler* rt, STPStatus* status);
  void send_is_shadow_bank(uint64_t bi, bool* shadow, RetryHandler* rt, STPStatus* status);
  void send_log_message(uint64_t ti, const char* str, RetryHandler* rt, STPStatus* status);
  void send_mark_bank_setup(uint64_t bi, RetryHandler* rt, STPStatus* status);
  void send_print_string(uint64_t ti, int32_t bank, const char* str, bool error, bool verbose_only, RetryHandler* rt,
                         STPStatus* status);
  void send_set_arch_info(uint64_t bi, const FlashDriverArray32& arch_info, RetryHandler* rt, STPStatus* status);
  void send_set_big_endian(uint64_t ti, bool big_endian, RetryHandler* rt, STPStatus* status);
  void send_set_block_buffer(uint64_t bi, int32_t block, const FlashDriverArray8& buffer, int32_t* bytes_copied,
                             RetryHandler* rt, STPStatus* status);
  void send_set_block_erase_timeout_s(uint64_t bi, int32_t timeout_s, RetryHandler* rt, STPStatus* status);
  void send_set_device_ports(uint64_t bi, int32_t device_width, int32_t chip_width, RetryHandler* rt,
                             STPStatus* status);
  void send_set_ebr(uint64_t bi, int32_t i, int32_t offset, int32_t first_block, int32_t block_count,
                    int32_t block_size, bool valid, int32_t page_bytes, RetryHandler* rt, STPStatus* status);
  void send_set_erased_val(uint64_t bi, int32_t e_val, RetryHandler* rt, STPStatus* status);
  void send_set_status_message(const char* text, RetryHandler* rt, STPStatus* status);
  void send_start_block_timer(uint64_t bi, int32_t block, RetryHandler* rt, STPStatus* status);
  void send_svc_flash_version(int32_t* version, RetryHandler* rt, STPStatus* status);
  void send_target_clear_bp(uint64_t ti, int32_t bpid, RetryHandler* rt, STPStatus* status);
  void send_target_pad_addr32(uint64_t ti, int32_t addr32, gadr* address, RetryHandler* rt, STPStatus* status);
  void send_target_ptr_bits(uint64_t ti, bool einfo_set, FlashDriverEInfo* einfo, int32_t* bits, RetryHandler* rt,
                            STPStatus* status);
  void send_target_read(uint64_t ti, gadr address, uint8_t bits, bool einfo_set, FlashDriverEInfo* einfo, uint64_t* val,
                        RetryHandler* rt, STPStatus* status);
  void send_target_readarray8(uint64_t ti, gadr address, int32_t size, FlashDriverArray8* data, bool einfo_set,
                              FlashDriverEInfo* einfo, RetryHandler* rt, STPStatus* status);
  void send_target_regread(uint64_t ti, const char* regname, bool einfo_set, FlashDriverEInfo* einfo, uint64_t* val,
                           RetryHandler* rt, STPStatus* status);
  void send_target_regwrite(uint64_t ti, const char* regname, uint64_t data, bool is_addr, bool einfo_set,
                            FlashDriverEInfo* einfo, RetryHandler* rt, STPStatus* status);
  void send_target_run(uint64_t ti, const FlashDriverAgent& agent, bool einfo_set, FlashDriverEInfo* einfo,
                       RetryHandler* rt, STPStatus* status);
  void send_target_set_bp(uint64_t ti, gadr address, int32_t bits, bool einfo_set, FlashDriverEInfo* einfo, int32_t* id,
                          RetryHandler* rt, STPStatus* status);
  void send_target_write(uint64_t ti, gadr address, uint8_t bits, uint64_t data, bool einfo_set,
                         FlashDriverEInfo* einfo, RetryHandler* rt, STPStatus* status);
  void send_target_writearray16(uint64_t ti, gadr address, const FlashDriverArray16& data, bool instructions,
                                bool blockwrite, bool einfo_set, FlashDriverEInfo* einfo, RetryHandler* rt,
                                STPStatus* status);
  void send_target_writearray32(uint64_t ti, gadr address, const FlashDriverArray32& data, bool instructions,
                                bool blockwrite, bool einfo_set, FlashDriverEInfo* einfo, RetryHandler* rt,
                                STPStatus* status);
  void send_target_writearray8(uint64_t ti, gadr address, const FlashDriverArray8& data, bool instructions,
                               bool blockwrite, bool einfo_set, FlashDriverEInfo* einfo, RetryHandler* rt,
                               STPStatus* status);
  void send_unlock_blocks_enabled(uint64_t bi, bool* unlock, RetryHandler* rt, STPStatus* status);

 protected:
  FlashDriver_server_Impl();

  int defaultLocalRN() override { return kServiceRN; }
  int defaultRemoteRN() override { return kHostRN; }

  // Calls the handler of receive row `index`, or for -1 of the row that the first word names. Ignores any other
  // message.
  void handleAsciiMessage(STPMessage* message, STPMessage* reply, int index) override;

  // ---- Requests of the host
  //
  // An input that the request lacks is 0 or null, and none outlives the call. Outputs start as 0, null or empty, and
  // are sent as the handler leaves them: it is for the handler to fill `einfo` only when `einfo_set` asks for it.

  // Whether this service drives the device at `base`, and what it has chosen for the bank.
  virtual void detect(gadr base, uint64_t bi, bool* detected, bool* algorithms_selected, bool* geometry_selected,
                      const char* option) = 0;
  virtual void get_detect_rank(int32_t* rank) = 0;

  virtual void start_block_erase(uint64_t bi, int32_t block, bool einfo_set, FlashDriverEInfo* einfo) = 0;
  virtual void block_erase_done(uint64_t bi, int32_t block, bool einfo_set, FlashDriverEInfo* einfo, bool* done) = 0;

  // Program flash from a buffer in target memory, and from the request's own bytes.
  virtual void copy_to_flash(uint64_t bi, int32_t block, gadr buf_start_addr, gadr buf_end_addr, gadr flash_start_addr,
                             bool einfo_set, FlashDriverEInfo* einfo) = 0;
  virtual void program_direct(uint64_t bi, int32_t block, const FlashDriverArray8& buffer, gadr start_addr,
                              bool einfo_set, FlashDriverEInfo* einfo) = 0;

  virtual void verify(uint64_t bi, int32_t block, const FlashDriverArray8& buffer, bool einfo_set,
                      FlashDriverEInfo* einfo, bool* good) = 0;
  virtual void reset(uint64_t bi, int32_t block, bool einfo_set, FlashDriverEInfo* einfo) = 0;

  // Whether an erase is started by one request and polled by another.
  virtual void asynchronous_erase(uint64_t bi, bool* async) = 0;

  // Whether the words that the service once stored for the bank still serve.
  virtual void driver_valid(uint64_t bi, const FlashDriverArray32& arch_info, bool* valid, GenString* err_msg) = 0;
  virtual void get_flash_type(uint64_t bi, int32_t* ftype) = 0;
  virtual void driver_version(uint64_t bi, GenString* str, int32_t size, bool einfo_set, FlashDriverEInfo* einfo) = 0;

  // Looks the bank's device up in the chip files under the three directories. The ..._in flags say what is chosen so
  // far.
  virtual void find_chip_in_db(uint64_t ti, int32_t bank, bool* device_detected, bool algorithms_in, bool geometry_in,
                               bool* algorithms_selected, bool* geometry_selected, const char* userdir,
                               const char* sitedir, const char* sitedefaultdir) = 0;

  virtual void get_agent_size(uint64_t bi, int32_t* size) = 0;
  virtual void block_crc(uint64_t bi, int32_t block, bool einfo_set, FlashDriverEInfo* einfo, uint64_t* crc) = 0;
  virtual void read_array(uint64_t bi, gadr address, int32_t size, FlashDriverArray8* data, bool einfo_set,
                          FlashDriverEInfo* einfo) = 0;
  virtual void block_erased(uint64_t bi, int32_t block, bool einfo_set, FlashDriverEInfo* einfo, bool* erased) = 0;
  virtual void blank_map(uint64_t bi, int32_t block, int32_t page_bytes, FlashDriverArray8* map, int32_t map_bytes,
                         bool einfo_set, FlashDriverEInfo* einfo) = 0;

 private:
  struct SendRow;
  void ask(SendRow row, RetryHandler* rt, STPStatus* status, STPFields fields);
};
