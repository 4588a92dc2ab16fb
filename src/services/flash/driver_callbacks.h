// What a flash driver can ask of the debugger host: one plain function for each request.
//
// `ti` and `bi` are the host's handles of a target and of a flash bank. Each call goes through
// currentFlashDriverServer and waits for the answer. Without one (no current server, a request that the host does not
// offer, a lost connection) numbers read 0, addresses kInvalidAddress, texts are empty and arrays copy nothing.
#pragma once

#include <cstdint>

class FlashDriver_server_Impl;

// The endpoint of the innermost request that is being served, or null. A handler sets it with a ScopedValue.
extern FlashDriver_server_Impl* currentFlashDriverServer;

inline constexpr uint64_t kInvalidAddress = UINT64_MAX;

// The first error of an operation. Since later ones do not replace it, a run of calls can be checked once at its end.
struct FlashError {
  static constexpr int32_t kFailed = -1;

  // Does nothing when there is an error already. The text is cut to fit; null is the empty text.
  void setIfClean(int32_t new_code, const char* text);

  int32_t code = 0;  // 0 while there is no error.
  char msg[256] = {};
};

struct AgentRun {
  uint64_t start_addr = 0;
  uint64_t finish_addr = 0;  // Where the agent is expected to stop.
  int32_t agent_size = 0;
  uint64_t safe_begin = 0;
  int32_t safe_length = 0;
  int32_t wait_cycle_begin_off = 0;
  int32_t wait_cycle_size = 0;
  int32_t timeout_ms = 0;
  bool addr_given = false;  // The caller has chosen both addresses. Not sent to the host.
};

// ---- Target memory, registers and execution
//
// `err` takes the host's error, or kFailed when no answer came. With null, the host is asked for no error details.

uint64_t target_read(uint64_t ti, uint64_t address, uint8_t bits, FlashError* err);
void target_write(uint64_t ti, uint64_t address, uint8_t bits, uint64_t data, FlashError* err);

// Copies at most `size` bytes. Bytes of `buf` that the answer does not cover keep their values, and an answer of fewer
// than `size` bytes is a failure.
void target_readarray8(uint64_t ti, uint64_t address, uint8_t* buf, int32_t size, FlashError* err);

void target_writearray8(uint64_t ti, uint64_t address, const uint8_t* data, int32_t count, bool instructions,
                        bool blockwrite, FlashError* err);
void target_writearray16(uint64_t ti, uint64_t address, const uint16_t* data, int32_t count, bool instructions,
                         bool blockwrite, FlashError* err);
void target_writearray32(uint64_t ti, uint64_t address, const uint32_t* data, int32_t count, bool instructions,
                         bool blockwrite, FlashError* err);

uint64_t target_regread(uint64_t ti, const char* regname, FlashError* err);
void target_regwrite(uint64_t ti, const char* regname, uint64_t data, bool is_addr, FlashError* err);

// Sets a breakpoint on the instruction of that width, and returns the id that clears it.
uint32_t target_set_bp(uint64_t ti, uint64_t address, uint8_t bits, FlashError* err);
void target_clear_bp(uint64_t ti, int32_t bpid);

// Returns when the target has stopped or the time is up. Only "pc" tells which.
void target_run(uint64_t ti, const AgentRun& agent, FlashError* err);

// For a 32-bit address, the host's 64-bit form of it if that has all ones in its high half. Otherwise `address`.
uint64_t target_pad_addr32(uint64_t ti, uint64_t address);
int32_t target_ptr_bits(uint64_t ti, FlashError* err);

// ---- The target

uint64_t get_ti(uint64_t bi);
uint64_t get_bi(uint64_t ti, int32_t bank);

// Copies the processor's identification, cut to fit and terminated.
void get_cpu_string(uint64_t ti, char* buf, int32_t buflen);

bool is_big_endian(uint64_t ti);
void set_big_endian(uint64_t ti, bool flag);

// The target RAM that agents may use.
int32_t get_target_ram_bytes(uint64_t ti);
uint64_t get_agent_start_addr(uint64_t ti);

int32_t get_block_alignment(uint64_t ti);

// ---- A bank's set-up

// Words that the host keeps for the driver. Reading copies at most `nwords`, and leaves the rest as they are.
void get_arch_info(uint64_t bi, uint32_t* words, int32_t nwords);
void set_arch_info(uint64_t bi, const uint32_t* words, int32_t nwords);

void set_device_ports(uint64_t bi, int32_t device_width, int32_t chip_width);
uint64_t get_base_address(uint64_t bi);
int32_t get_chip_bits(uint64_t bi);
int32_t get_device_bits(uint64_t bi);

// The host's note that the bank's controller has been unlocked.
void mark_bank_setup(uint64_t bi);
bool is_bank_setup(uint64_t bi);

void bank_clear(uint64_t bi);
bool is_shadow_bank(uint64_t bi);

// Whether the user allows write protection to be removed.
bool unlock_blocks_enabled(uint64_t bi);

// What an erased byte of the bank reads as.
void set_erased_val(uint64_t bi, uint8_t value);

// Defines region `i`: a run of equal blocks at `offset` from the bank's base, or a hole when it is not valid.
void set_ebr(uint64_t bi, int32_t i, int32_t offset, int32_t first_block, int32_t block_count, int32_t block_size,
             bool valid, int32_t page_bytes);

// ---- Block geometry. The 16-bit results are the low bits of the host's answer.

uint16_t f2_block_count(uint64_t bi);
uint64_t f2_block_address(uint64_t bi, int32_t block);
uint32_t f2_block_size(uint64_t bi, int32_t block);
uint32_t f2_block_offset(uint64_t bi, int32_t block);
bool f2_block_valid(uint64_t bi, int32_t block);
uint32_t f2_device_size(uint64_t bi);
uint16_t get_page_bytes(uint64_t bi, int32_t block);

// ---- Erase timing, in seconds

// A limit of 0 or less is none.
int32_t get_block_erase_timeout_s(uint64_t bi);
void set_block_erase_timeout_s(uint64_t bi, int32_t seconds);

// A bank has one timer. Block -1 means that it is stopped, and stops it.
int32_t get_timed_block(uint64_t bi);
void start_block_timer(uint64_t bi, int32_t block);
int32_t block_erase_elapsed_s(uint64_t bi, int32_t block);

// ---- The host's data for a block

// These copy at most `bufsize` bytes. *bytes_copied is the host's own figure, but never more than were copied into
// `buf`, nor less than 0.
void get_block_buffer(uint64_t bi, int32_t block, uint8_t* buf, int32_t bufsize, int32_t* bytes_copied);
void get_blank_map(uint64_t bi, int32_t block, uint8_t* buf, int32_t bufsize, int32_t* bytes_copied);

void set_block_buffer(uint64_t bi, int32_t block, const uint8_t* data, int32_t len, int32_t* bytes_copied);
bool block_touched(uint64_t bi, int32_t block);

// ---- Messages and version

// Shows a text to the user: about a bank (-1 for none), about a target, or about neither.
void print_string(uint64_t ti, int32_t bank, const char* str, bool error, bool verbose_only);
void print_target_string(uint64_t ti, bool error, const char* str, bool verbose_only);
void print_plain_string(const char* str);

void log_message(uint64_t ti, const char* str);
void set_status_message(const char* str);

// The host's version of this set of requests; 1 for a host that does not offer the question.
int32_t svc_flash_version();
