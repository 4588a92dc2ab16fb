#include <type_traits>

#include "services/flash/protocol/codec.h"
#include "services/flash/protocol/flashdriver_server_impl.h"
#include "services/flash/protocol/tables.h"

namespace {

using Impl = FlashDriver_server_Impl;

// A field to send.
struct In : STPField {
  template <typename Value>
  In(const char* name, const Value& value) : STPField(of<FlashDriverCodec>(kInRequest, name, value)) {}
};

// A field to read back. Its variable is cleared, except that an address keeps the caller's default.
struct Out : STPField {
  template <typename Value>
  Out(const char* name, Value* variable) : STPField(of<FlashDriverCodec>(kInReply, name, *variable)) {
    if constexpr (!std::is_same_v<Value, gadr>) *variable = Value();
  }
};

}  // namespace

struct Impl::SendRow {
  consteval SendRow(const char* name) : index(row_named(kFlashDriverSendTable, name)) {}

  int index = 0;
};

void Impl::ask(SendRow row, RetryHandler* rt, STPStatus* status, STPFields fields) {
  request({row.index, STP_TYPE_ASCII, STP_FLAG_REPLY_WANTED | STP_FLAG_STRICT_AWAIT}, fields, rt, status);
}

void Impl::send_bank_clear(uint64_t bi, RetryHandler* rt, STPStatus* status) {
  ask("bank_clear", rt, status, {In{"bi", bi}});
}

void Impl::send_block_erase_elapsed_s(uint64_t bi, int32_t block, int32_t* elapsed_s, RetryHandler* rt,
                                      STPStatus* status) {
  ask("block_erase_elapsed_s", rt, status, {In{"bi", bi}, In{"block", block}, Out{"elapsed_s", elapsed_s}});
}

void Impl::send_block_touched(uint64_t bi, int32_t block, bool* touched, RetryHandler* rt, STPStatus* status) {
  ask("block_touched", rt, status, {In{"bi", bi}, In{"block", block}, Out{"touched", touched}});
}

void Impl::send_f2_block_address(uint64_t bi, int32_t block, gadr* address, RetryHandler* rt, STPStatus* status) {
  ask("f2_block_address", rt, status, {In{"bi", bi}, In{"block", block}, Out{"address", address}});
}

void Impl::send_f2_block_count(uint64_t bi, uint16_t* count, RetryHandler* rt, STPStatus* status) {
  ask("f2_block_count", rt, status, {In{"bi", bi}, Out{"count", count}});
}

void Impl::send_f2_block_offset(uint64_t bi, int32_t block, int32_t* offset, RetryHandler* rt, STPStatus* status) {
  ask("f2_block_offset", rt, status, {In{"bi", bi}, In{"block", block}, Out{"offset", offset}});
}

void Impl::send_f2_block_size(uint64_t bi, int32_t block, int32_t* size, RetryHandler* rt, STPStatus* status) {
  ask("f2_block_size", rt, status, {In{"bi", bi}, In{"block", block}, Out{"size", size}});
}

void Impl::send_f2_block_valid(uint64_t bi, int32_t block, bool* valid, RetryHandler* rt, STPStatus* status) {
  ask("f2_block_valid", rt, status, {In{"bi", bi}, In{"block", block}, Out{"valid", valid}});
}

void Impl::send_f2_device_size(uint64_t bi, int32_t* size, RetryHandler* rt, STPStatus* status) {
  ask("f2_device_size", rt, status, {In{"bi", bi}, Out{"size", size}});
}

void Impl::send_get_agent_start_addr(uint64_t ti, gadr* addr, RetryHandler* rt, STPStatus* status) {
  ask("get_agent_start_addr", rt, status, {In{"ti", ti}, Out{"addr", addr}});
}

void Impl::send_get_arch_info(uint64_t bi, FlashDriverArray32* arch_info, RetryHandler* rt, STPStatus* status) {
  ask("get_arch_info", rt, status, {In{"bi", bi}, Out{"arch_info", arch_info}});
}

void Impl::send_get_base_address(uint64_t bi, gadr* base_address, RetryHandler* rt, STPStatus* status) {
  ask("get_base_address", rt, status, {In{"bi", bi}, Out{"base_address", base_address}});
}

void Impl::send_get_bi(uint64_t ti, int32_t bank, uint64_t* bi, RetryHandler* rt, STPStatus* status) {
  ask("get_bi", rt, status, {In{"ti", ti}, In{"bank", bank}, Out{"bi", bi}});
}

void Impl::send_get_blank_map(uint64_t bi, int32_t block, FlashDriverArray8* buffer, int32_t* bytes_copied,
                              RetryHandler* rt, STPStatus* status) {
  ask("get_blank_map", rt, status,
      {In{"bi", bi}, In{"block", block}, Out{"buffer", buffer}, Out{"bytes_copied", bytes_copied}});
}

void Impl::send_get_block_alignment(uint64_t ti, int32_t* block_alignment, RetryHandler* rt, STPStatus* status) {
  ask("get_block_alignment", rt, status, {In{"ti", ti}, Out{"block_alignment", block_alignment}});
}

void Impl::send_get_block_buffer(uint64_t bi, int32_t block, FlashDriverArray8* buffer, int32_t* bytes_copied,
                                 RetryHandler* rt, STPStatus* status) {
  ask("get_block_buffer", rt, status,
      {In{"bi", bi}, In{"block", block}, Out{"buffer", buffer}, Out{"bytes_copied", bytes_copied}});
}

void Impl::send_get_block_erase_timeout_s(uint64_t bi, int32_t* timeout_s, RetryHandler* rt, STPStatus* status) {
  ask("get_block_erase_timeout_s", rt, status, {In{"bi", bi}, Out{"timeout_s", timeout_s}});
}

void Impl::send_get_chip_bits(uint64_t bi, int32_t* chip_bits, RetryHandler* rt, STPStatus* status) {
  ask("get_chip_bits", rt, status, {In{"bi", bi}, Out{"chip_bits", chip_bits}});
}

void Impl::send_get_cpu_string(uint64_t ti, GenString* cpu_string, RetryHandler* rt, STPStatus* status) {
  ask("get_cpu_string", rt, status, {In{"ti", ti}, Out{"cpu_string", cpu_string}});
}

void Impl::send_get_device_bits(uint64_t bi, int32_t* device_bits, RetryHandler* rt, STPStatus* status) {
  ask("get_device_bits", rt, status, {In{"bi", bi}, Out{"device_bits", device_bits}});
}

void Impl::send_get_page_bytes(uint64_t bi, int32_t block, int32_t* page_bytes, RetryHandler* rt, STPStatus* status) {
  ask("get_page_bytes", rt, status, {In{"bi", bi}, In{"block", block}, Out{"page_bytes", page_bytes}});
}

void Impl::send_get_target_ram_bytes(uint64_t ti, int32_t* bytes, RetryHandler* rt, STPStatus* status) {
  ask("get_target_ram_bytes", rt, status, {In{"ti", ti}, Out{"bytes", bytes}});
}

void Impl::send_get_ti(uint64_t bi, uint64_t* ti, RetryHandler* rt, STPStatus* status) {
  ask("get_ti", rt, status, {In{"bi", bi}, Out{"ti", ti}});
}

void Impl::send_get_timed_block(uint64_t bi, int32_t* block, RetryHandler* rt, STPStatus* status) {
  ask("get_timed_block", rt, status, {In{"bi", bi}, Out{"block", block}});
}

void Impl::send_is_bank_setup(uint64_t bi, bool* setup, RetryHandler* rt, STPStatus* status) {
  ask("is_bank_setup", rt, status, {In{"bi", bi}, Out{"setup", setup}});
}

void Impl::send_is_big_endian(uint64_t ti, bool* big_endian, RetryHandler* rt, STPStatus* status) {
  ask("is_big_endian", rt, status, {In{"ti", ti}, Out{"big_endian", big_endian}});
}

void Impl::send_is_shadow_bank(uint64_t bi, bool* shadow, RetryHandler* rt, STPStatus* status) {
  ask("is_shadow_bank", rt, status, {In{"bi", bi}, Out{"shadow", shadow}});
}

void Impl::send_log_message(uint64_t ti, const char* str, RetryHandler* rt, STPStatus* status) {
  ask("log_message", rt, status, {In{"ti", ti}, In{"str", str}});
}

void Impl::send_mark_bank_setup(uint64_t bi, RetryHandler* rt, STPStatus* status) {
  ask("mark_bank_setup", rt, status, {In{"bi", bi}});
}

void Impl::send_print_string(uint64_t ti, int32_t bank, const char* str, bool error, bool verbose_only,
                             RetryHandler* rt, STPStatus* status) {
  ask("print_string", rt, status,
      {In{"ti", ti}, In{"bank", bank}, In{"str", str}, In{"error", error}, In{"verbose_only", verbose_only}});
}

void Impl::send_set_arch_info(uint64_t bi, const FlashDriverArray32& arch_info, RetryHandler* rt, STPStatus* status) {
  ask("set_arch_info", rt, status, {In{"bi", bi}, In{"arch_info", arch_info}});
}

void Impl::send_set_big_endian(uint64_t ti, bool big_endian, RetryHandler* rt, STPStatus* status) {
  ask("set_big_endian", rt, status, {In{"ti", ti}, In{"big_endian", big_endian}});
}

void Impl::send_set_block_buffer(uint64_t bi, int32_t block, const FlashDriverArray8& buffer, int32_t* bytes_copied,
                                 RetryHandler* rt, STPStatus* status) {
  ask("set_block_buffer", rt, status,
      {In{"bi", bi}, In{"block", block}, In{"buffer", buffer}, Out{"bytes_copied", bytes_copied}});
}

void Impl::send_set_block_erase_timeout_s(uint64_t bi, int32_t timeout_s, RetryHandler* rt, STPStatus* status) {
  ask("set_block_erase_timeout_s", rt, status, {In{"bi", bi}, In{"timeout_s", timeout_s}});
}

void Impl::send_set_device_ports(uint64_t bi, int32_t device_width, int32_t chip_width, RetryHandler* rt,
                                 STPStatus* status) {
  ask("set_device_ports", rt, status, {In{"bi", bi}, In{"device_width", device_width}, In{"chip_width", chip_width}});
}

void Impl::send_set_ebr(uint64_t bi, int32_t i, int32_t offset, int32_t first_block, int32_t block_count,
                        int32_t block_size, bool valid, int32_t page_bytes, RetryHandler* rt, STPStatus* status) {
  ask("set_ebr", rt, status,
      {In{"bi", bi}, In{"i", i}, In{"offset", offset}, In{"first_block", first_block}, In{"block_count", block_count},
       In{"block_size", block_size}, In{"valid", valid}, In{"page_bytes", page_bytes}});
}

void Impl::send_set_erased_val(uint64_t bi, int32_t e_val, RetryHandler* rt, STPStatus* status) {
  ask("set_erased_val", rt, status, {In{"bi", bi}, In{"e_val", e_val}});
}

void Impl::send_set_status_message(const char* text, RetryHandler* rt, STPStatus* status) {
  ask("set_status_message", rt, status, {In{"status", text}});
}

void Impl::send_start_block_timer(uint64_t bi, int32_t block, RetryHandler* rt, STPStatus* status) {
  ask("start_block_timer", rt, status, {In{"bi", bi}, In{"block", block}});
}

void Impl::send_svc_flash_version(int32_t* version, RetryHandler* rt, STPStatus* status) {
  ask("svc_flash_version", rt, status, {Out{"version", version}});
}

void Impl::send_target_clear_bp(uint64_t ti, int32_t bpid, RetryHandler* rt, STPStatus* status) {
  ask("target_clear_bp", rt, status, {In{"ti", ti}, In{"bpid", bpid}});
}

void Impl::send_target_pad_addr32(uint64_t ti, int32_t addr32, gadr* address, RetryHandler* rt, STPStatus* status) {
  ask("target_pad_addr32", rt, status, {In{"ti", ti}, In{"addr32", addr32}, Out{"address", address}});
}

void Impl::send_target_ptr_bits(uint64_t ti, bool einfo_set, FlashDriverEInfo* einfo, int32_t* bits, RetryHandler* rt,
                                STPStatus* status) {
  ask("target_ptr_bits", rt, status,
      {In{"ti", ti}, In{"einfo_set", einfo_set}, Out{"einfo", einfo}, Out{"bits", bits}});
}

void Impl::send_target_read(uint64_t ti, gadr address, uint8_t bits, bool einfo_set, FlashDriverEInfo* einfo,
                            uint64_t* val, RetryHandler* rt, STPStatus* status) {
  ask("target_read", rt, status,
      {In{"ti", ti}, In{"address", address}, In{"bits", bits}, In{"einfo_set", einfo_set}, Out{"einfo", einfo},
       Out{"val", val}});
}

void Impl::send_target_readarray8(uint64_t ti, gadr address, int32_t size, FlashDriverArray8* data, bool einfo_set,
                                  FlashDriverEInfo* einfo, RetryHandler* rt, STPStatus* status) {
  ask("target_readarray8", rt, status,
      {In{"ti", ti}, In{"address", address}, In{"size", size}, Out{"data", data}, In{"einfo_set", einfo_set},
       Out{"einfo", einfo}});
}

void Impl::send_target_regread(uint64_t ti, const char* regname, bool einfo_set, FlashDriverEInfo* einfo, uint64_t* val,
                               RetryHandler* rt, STPStatus* status) {
  ask("target_regread", rt, status,
      {In{"ti", ti}, In{"regname", regname}, In{"einfo_set", einfo_set}, Out{"einfo", einfo}, Out{"val", val}});
}

void Impl::send_target_regwrite(uint64_t ti, const char* regname, uint64_t data, bool is_addr, bool einfo_set,
                                FlashDriverEInfo* einfo, RetryHandler* rt, STPStatus* status) {
  ask("target_regwrite", rt, status,
      {In{"ti", ti}, In{"regname", regname}, In{"data", data}, In{"is_addr", is_addr}, In{"einfo_set", einfo_set},
       Out{"einfo", einfo}});
}

void Impl::send_target_run(uint64_t ti, const FlashDriverAgent& agent, bool einfo_set, FlashDriverEInfo* einfo,
                           RetryHandler* rt, STPStatus* status) {
  ask("target_run", rt, status, {In{"ti", ti}, In{"agent", agent}, In{"einfo_set", einfo_set}, Out{"einfo", einfo}});
}

void Impl::send_target_set_bp(uint64_t ti, gadr address, int32_t bits, bool einfo_set, FlashDriverEInfo* einfo,
                              int32_t* id, RetryHandler* rt, STPStatus* status) {
  ask("target_set_bp", rt, status,
      {In{"ti", ti}, In{"address", address}, In{"bits", bits}, In{"einfo_set", einfo_set}, Out{"einfo", einfo},
       Out{"id", id}});
}

void Impl::send_target_write(uint64_t ti, gadr address, uint8_t bits, uint64_t data, bool einfo_set,
                             FlashDriverEInfo* einfo, RetryHandler* rt, STPStatus* status) {
  ask("target_write", rt, status,
      {In{"ti", ti}, In{"address", address}, In{"bits", bits}, In{"data", data}, In{"einfo_set", einfo_set},
       Out{"einfo", einfo}});
}

void Impl::send_target_writearray16(uint64_t ti, gadr address, const FlashDriverArray16& data, bool instructions,
                                    bool blockwrite, bool einfo_set, FlashDriverEInfo* einfo, RetryHandler* rt,
                                    STPStatus* status) {
  ask("target_writearray16", rt, status,
      {In{"ti", ti}, In{"address", address}, In{"data", data}, In{"instructions", instructions},
       In{"blockwrite", blockwrite}, In{"einfo_set", einfo_set}, Out{"einfo", einfo}});
}

void Impl::send_target_writearray32(uint64_t ti, gadr address, const FlashDriverArray32& data, bool instructions,
                                    bool blockwrite, bool einfo_set, FlashDriverEInfo* einfo, RetryHandler* rt,
                                    STPStatus* status) {
  ask("target_writearray32", rt, status,
      {In{"ti", ti}, In{"address", address}, In{"data", data}, In{"instructions", instructions},
       In{"blockwrite", blockwrite}, In{"einfo_set", einfo_set}, Out{"einfo", einfo}});
}

void Impl::send_target_writearray8(uint64_t ti, gadr address, const FlashDriverArray8& data, bool instructions,
                                   bool blockwrite, bool einfo_set, FlashDriverEInfo* einfo, RetryHandler* rt,
                                   STPStatus* status) {
  ask("target_writearray8", rt, status,
      {In{"ti", ti}, In{"address", address}, In{"data", data}, In{"instructions", instructions},
       In{"blockwrite", blockwrite}, In{"einfo_set", einfo_set}, Out{"einfo", einfo}});
}

void Impl::send_unlock_blocks_enabled(uint64_t bi, bool* unlock, RetryHandler* rt, STPStatus* status) {
  ask("unlock_blocks_enabled", rt, status, {In{"bi", bi}, Out{"unlock", unlock}});
}
