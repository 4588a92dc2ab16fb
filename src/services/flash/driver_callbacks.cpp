#include "services/flash/driver_callbacks.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

#include "services/flash/protocol/flashdriver_server_impl.h"
#include "shared/indgen/strings.h"

constinit FlashDriver_server_Impl* currentFlashDriverServer = nullptr;

namespace {

using Server = FlashDriver_server_Impl;

constexpr int32_t kNoBank = -1;

// Runs a send routine of the current server.
template <typename Routine, typename... Fields>
STPStatus send(Routine routine, const Fields&... fields) {
  if (!currentFlashDriverServer) return {"No request of the host is being served.", STP_ERR_MISUSE};
  STPStatus status;
  (currentFlashDriverServer->*routine)(fields..., nullptr, &status);
  return status;
}

// For a routine whose only output is its last field.
template <typename Answer, typename Routine, typename... Fields>
Answer ask(Routine routine, const Fields&... fields) {
  Answer answer{};
  send(routine, fields..., &answer);
  return answer;
}

template <typename Routine, typename... Fields>
uint64_t ask_address(Routine routine, const Fields&... fields) {
  gadr answer = kInvalidGadr;
  send(routine, fields..., &answer);
  return gadr_to_u64(answer);
}

// Silence must be an error: the zeros that stand in for an answer would read as "not busy" and "no fault".
void record_outcome(const STPStatus& status, const FlashDriverEInfo& einfo, FlashError* err) {
  if (!err) return;
  if (!status.ok()) err->setIfClean(FlashError::kFailed, status.message);
  if (einfo.id != 0) err->setIfClean(einfo.id, einfo.str.get());
}

// For a routine whose fields end with einfo_set and einfo.
template <typename Routine, typename... Fields>
void operate(FlashError* err, Routine routine, const Fields&... fields) {
  FlashDriverEInfo einfo;
  record_outcome(send(routine, fields..., err != nullptr, &einfo), einfo, err);
}

// For one that has a further output after those.
template <typename Answer, typename Routine, typename... Fields>
Answer operate_for(FlashError* err, Routine routine, const Fields&... fields) {
  FlashDriverEInfo einfo;
  Answer answer{};
  record_outcome(send(routine, fields..., err != nullptr, &einfo, &answer), einfo, err);
  return answer;
}

// Returns the number of elements copied.
template <typename Element>
int32_t copy_elements(const FlashDriverArray<Element>& answer, Element* buffer, int32_t limit) {
  const int32_t count = std::clamp(limit, 0, answer.count);
  std::copy_n(answer.data.get(), count, buffer);
  return count;
}

void copy_text(const char* text, std::span<char> buffer) {
  buffer[std::string_view(or_empty(text)).copy(buffer.data(), buffer.size() - 1)] = '\0';
}

template <typename Routine>
void get_block_data(Routine routine, uint64_t bi, int32_t block, uint8_t* buf, int32_t bufsize, int32_t* bytes_copied) {
  FlashDriverArray8 answer;
  *bytes_copied = 0;
  send(routine, bi, block, &answer, bytes_copied);

  // A driver that believed in bytes which never came would program whatever its buffer held before.
  *bytes_copied = std::clamp(*bytes_copied, 0, copy_elements(answer, buf, bufsize));
}

}  // namespace

void FlashError::setIfClean(int32_t new_code, const char* text) {
  if (code != 0) return;
  code = new_code;
  copy_text(text, msg);
}

// ---- Target memory, registers and execution

uint64_t target_read(uint64_t ti, uint64_t address, uint8_t bits, FlashError* err) {
  return operate_for<uint64_t>(err, &Server::send_target_read, ti, gadr(address), bits);
}

void target_write(uint64_t ti, uint64_t address, uint8_t bits, uint64_t data, FlashError* err) {
  operate(err, &Server::send_target_write, ti, gadr(address), bits, data);
}

void target_readarray8(uint64_t ti, uint64_t address, uint8_t* buf, int32_t size, FlashError* err) {
  FlashDriverArray8 answer;
  operate(err, &Server::send_target_readarray8, ti, gadr(address), size, &answer);
  // Whatever the buffer held before would pass for the bytes that did not come, in a checksum for one.
  if (copy_elements(answer, buf, size) < size && err)
    err->setIfClean(FlashError::kFailed, "The host sent too few bytes");
}

void target_writearray8(uint64_t ti, uint64_t address, const uint8_t* data, int32_t count, bool instructions,
                        bool blockwrite, FlashError* err) {
  operate(err, &Server::send_target_writearray8, ti, gadr(address), FlashDriverArray8::copyOf(data, count),
          instructions, blockwrite);
}

void target_writearray16(uint64_t ti, uint64_t address, const uint16_t* data, int32_t count, bool instructions,
                         bool blockwrite, FlashError* err) {
  operate(err, &Server::send_target_writearray16, ti, gadr(address), FlashDriverArray16::copyOf(data, count),
          instructions, blockwrite);
}

void target_writearray32(uint64_t ti, uint64_t address, const uint32_t* data, int32_t count, bool instructions,
                         bool blockwrite, FlashError* err) {
  operate(err, &Server::send_target_writearray32, ti, gadr(address), FlashDriverArray32::copyOf(data, count),
          instructions, blockwrite);
}

uint64_t target_regread(uint64_t ti, const char* regname, FlashError* err) {
  return operate_for<uint64_t>(err, &Server::send_target_regread, ti, regname);
}

void target_regwrite(uint64_t ti, const char* regname, uint64_t data, bool is_addr, FlashError* err) {
  operate(err, &Server::send_target_regwrite, ti, regname, data, is_addr);
}

uint32_t target_set_bp(uint64_t ti, uint64_t address, uint8_t bits, FlashError* err) {
  return operate_for<int32_t>(err, &Server::send_target_set_bp, ti, gadr(address), bits);
}

void target_clear_bp(uint64_t ti, int32_t bpid) { send(&Server::send_target_clear_bp, ti, bpid); }

void target_run(uint64_t ti, const AgentRun& agent, FlashError* err) {
  operate(err, &Server::send_target_run, ti,
          FlashDriverAgent{.start_addr = gadr(agent.start_addr),
                           .finish_addr = gadr(agent.finish_addr),
                           .agent_size = agent.agent_size,
                           .safe_begin = gadr(agent.safe_begin),
                           .safe_length = agent.safe_length,
                           .wait_cycle_begin_off = agent.wait_cycle_begin_off,
                           .wait_cycle_size = agent.wait_cycle_size,
                           .timeout_ms = agent.timeout_ms});
}

uint64_t target_pad_addr32(uint64_t ti, uint64_t address) {
  const uint64_t padded = ask_address(&Server::send_target_pad_addr32, ti, static_cast<int32_t>(address));
  return gadr(address).hi == 0 && gadr(padded).hi == UINT32_MAX ? padded : address;
}

int32_t target_ptr_bits(uint64_t ti, FlashError* err) {
  return operate_for<int32_t>(err, &Server::send_target_ptr_bits, ti);
}

// ---- The target

uint64_t get_ti(uint64_t bi) { return ask<uint64_t>(&Server::send_get_ti, bi); }
uint64_t get_bi(uint64_t ti, int32_t bank) { return ask<uint64_t>(&Server::send_get_bi, ti, bank); }

void get_cpu_string(uint64_t ti, char* buf, int32_t buflen) {
  const auto answer = ask<GenString>(&Server::send_get_cpu_string, ti);
  if (buflen > 0) copy_text(answer.get(), {buf, static_cast<size_t>(buflen)});
}

bool is_big_endian(uint64_t ti) { return ask<bool>(&Server::send_is_big_endian, ti); }
void set_big_endian(uint64_t ti, bool flag) { send(&Server::send_set_big_endian, ti, flag); }
int32_t get_target_ram_bytes(uint64_t ti) { return ask<int32_t>(&Server::send_get_target_ram_bytes, ti); }
uint64_t get_agent_start_addr(uint64_t ti) { return ask_address(&Server::send_get_agent_start_addr, ti); }
int32_t get_block_alignment(uint64_t ti) { return ask<int32_t>(&Server::send_get_block_alignment, ti); }

// ---- A bank's set-up

void get_arch_info(uint64_t bi, uint32_t* words, int32_t nwords) {
  copy_elements(ask<FlashDriverArray32>(&Server::send_get_arch_info, bi), words, nwords);
}

void set_arch_info(uint64_t bi, const uint32_t* words, int32_t nwords) {
  send(&Server::send_set_arch_info, bi, FlashDriverArray32::copyOf(words, nwords));
}

void set_device_ports(uint64_t bi, int32_t device_width, int32_t chip_width) {
  send(&Server::send_set_device_ports, bi, device_width, chip_width);
}

uint64_t get_base_address(uint64_t bi) { return ask_address(&Server::send_get_base_address, bi); }
int32_t get_chip_bits(uint64_t bi) { return ask<int32_t>(&Server::send_get_chip_bits, bi); }
int32_t get_device_bits(uint64_t bi) { return ask<int32_t>(&Server::send_get_device_bits, bi); }
void mark_bank_setup(uint64_t bi) { send(&Server::send_mark_bank_setup, bi); }
bool is_bank_setup(uint64_t bi) { return ask<bool>(&Server::send_is_bank_setup, bi); }
void bank_clear(uint64_t bi) { send(&Server::send_bank_clear, bi); }
bool is_shadow_bank(uint64_t bi) { return ask<bool>(&Server::send_is_shadow_bank, bi); }
bool unlock_blocks_enabled(uint64_t bi) { return ask<bool>(&Server::send_unlock_blocks_enabled, bi); }
void set_erased_val(uint64_t bi, uint8_t value) { send(&Server::send_set_erased_val, bi, value); }

void set_ebr(uint64_t bi, int32_t i, int32_t offset, int32_t first_block, int32_t block_count, int32_t block_size,
             bool valid, int32_t page_bytes) {
  send(&Server::send_set_ebr, bi, i, offset, first_block, block_count, block_size, valid, page_bytes);
}

// ---- Block geometry

uint16_t f2_block_count(uint64_t bi) { return ask<uint16_t>(&Server::send_f2_block_count, bi); }
uint64_t f2_block_address(uint64_t bi, int32_t block) { return ask_address(&Server::send_f2_block_address, bi, block); }
uint32_t f2_block_size(uint64_t bi, int32_t block) { return ask<int32_t>(&Server::send_f2_block_size, bi, block); }
uint32_t f2_block_offset(uint64_t bi, int32_t block) { return ask<int32_t>(&Server::send_f2_block_offset, bi, block); }
bool f2_block_valid(uint64_t bi, int32_t block) { return ask<bool>(&Server::send_f2_block_valid, bi, block); }
uint32_t f2_device_size(uint64_t bi) { return ask<int32_t>(&Server::send_f2_device_size, bi); }
uint16_t get_page_bytes(uint64_t bi, int32_t block) { return ask<int32_t>(&Server::send_get_page_bytes, bi, block); }

// ---- Erase timing

int32_t get_block_erase_timeout_s(uint64_t bi) { return ask<int32_t>(&Server::send_get_block_erase_timeout_s, bi); }

void set_block_erase_timeout_s(uint64_t bi, int32_t seconds) {
  send(&Server::send_set_block_erase_timeout_s, bi, seconds);
}

int32_t get_timed_block(uint64_t bi) { return ask<int32_t>(&Server::send_get_timed_block, bi); }
void start_block_timer(uint64_t bi, int32_t block) { send(&Server::send_start_block_timer, bi, block); }

int32_t block_erase_elapsed_s(uint64_t bi, int32_t block) {
  return ask<int32_t>(&Server::send_block_erase_elapsed_s, bi, block);
}

// ---- The host's data for a block

void get_block_buffer(uint64_t bi, int32_t block, uint8_t* buf, int32_t bufsize, int32_t* bytes_copied) {
  get_block_data(&Server::send_get_block_buffer, bi, block, buf, bufsize, bytes_copied);
}

void get_blank_map(uint64_t bi, int32_t block, uint8_t* buf, int32_t bufsize, int32_t* bytes_copied) {
  get_block_data(&Server::send_get_blank_map, bi, block, buf, bufsize, bytes_copied);
}

void set_block_buffer(uint64_t bi, int32_t block, const uint8_t* data, int32_t len, int32_t* bytes_copied) {
  *bytes_copied = ask<int32_t>(&Server::send_set_block_buffer, bi, block, FlashDriverArray8::copyOf(data, len));
}

bool block_touched(uint64_t bi, int32_t block) { return ask<bool>(&Server::send_block_touched, bi, block); }

// ---- Messages and version

void print_string(uint64_t ti, int32_t bank, const char* str, bool error, bool verbose_only) {
  send(&Server::send_print_string, ti, bank, str, error, verbose_only);
}

void print_target_string(uint64_t ti, bool error, const char* str, bool verbose_only) {
  print_string(ti, kNoBank, str, error, verbose_only);
}

void print_plain_string(const char* str) { print_string(0, kNoBank, str, false, false); }
void log_message(uint64_t ti, const char* str) { send(&Server::send_log_message, ti, str); }
void set_status_message(const char* str) { send(&Server::send_set_status_message, str); }

int32_t svc_flash_version() {
  int32_t version = 0;
  return send(&Server::send_svc_flash_version, &version).code == STP_ERR_UNSUPPORTED ? 1 : version;
}
