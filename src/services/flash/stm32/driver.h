// The STM32 flash driver: the operations behind the host's requests.
//
// Each runs while a request is being served and reaches the host through the driver callbacks. The driver keeps no
// state of its own between requests. An `err` may be null; the operation still stops at the first step that fails.
#pragma once

#include <cstdint>

struct FlashError;

// Recognises an STM32 by the host's CPU string and the device's id register, and starts the bank's record. The two
// flags are set only when it does: the algorithms are then chosen, the geometry not yet.
bool stm32_detect(uint32_t base, uint64_t bi, bool* algorithms_selected, bool* geometry_selected);

// Looks the detected device up in the chip database, completes the bank's record and tells the host its blocks. The
// first call of the process loads the database from the three directories, any of which may be null.
void stm32_find_chip(uint64_t ti, int32_t bank, bool* geometry_selected, const char* userdir, const char* sitedir,
                     const char* sitedefaultdir);

// Starts erasing a block. Ask stm32_block_erase_done until it answers true; only then is the outcome known.
void stm32_start_block_erase(uint64_t bi, int32_t block, FlashError* err);
bool stm32_block_erase_done(uint64_t bi, int32_t block, FlashError* err);

// Always false: the driver cannot vouch for a block. kNotSupported in `err` asks the host to read it instead.
bool stm32_block_erased(uint64_t bi, int32_t block, FlashError* err);

// Programs erased flash from the target's RAM at [buf_start, buf_end). EEPROM is written from the host's copy of the
// block instead.
void stm32_copy_to_flash(uint64_t bi, int32_t block, uint64_t buf_start, uint64_t buf_end, uint64_t flash_start,
                         FlashError* err);

// Programs erased flash through the host, a half-word at a time, without using the target's RAM. Only the page
// controller can do that.
void stm32_program_direct(uint64_t bi, int32_t block, const uint8_t* data, uint64_t start, int32_t count,
                          FlashError* err);

// The bytes of target RAM that the host must leave to the programming agent, ahead of its buffer.
int32_t stm32_agent_size(uint64_t bi);

// The block's CRC-32; meaningless after an error.
uint32_t stm32_block_crc(uint64_t bi, int32_t block, FlashError* err);
