// One flash bank and its controller, for the length of one operation.
#pragma once

#include <cstdint>
#include <optional>

#include "services/flash/error_record.h"
#include "services/flash/stm32/arch_info.h"
#include "services/flash/stm32/controllers.h"

// The calendar seconds by which the driver gives up polling.
extern int64_t (*stm32_wall_clock)();

// Every step reports into `error`, and gives false or nothing once that holds an error, so steps chain with &&:
//
//   return bank.write(kCr, kPageErase) && bank.write(kAr, address) && bank.write(kCr, kPageErase | kStart);
class Bank {
 public:
  // Fetches the bank's record from the host. `err` may be null.
  Bank(uint64_t bank_handle, FlashError* err);

  // 32-bit accesses to the controller's registers.
  std::optional<uint32_t> read(uint32_t offset);
  bool write(uint32_t offset, uint32_t value);

  // A 32-bit write to the flash itself.
  bool writeWord(uint64_t address, uint32_t value);

  // The host's address for a block. One outside the flash area fails: it may be an alias of another block.
  std::optional<uint64_t> blockAddress(int32_t block);

  // Polls a register until the `busy` bits are clear and gives its value. After five seconds, fails with `message`.
  std::optional<uint32_t> awaitClear(uint32_t offset, uint32_t busy, const char* message);

  // Fails while the controller is busy.
  bool requireIdle();

  // Clears the error flags that earlier operations left, so that they neither block the next nor are blamed on it.
  bool clearErrorFlags() { return write(controller.clear_errors, controller.errors); }

  // Fails when `status`, the value of SR after an operation, has an error flag set.
  bool checkStatus(uint32_t status);

  // Waits for the end of an operation, as awaitClear does, and checks its status.
  bool awaitSuccess(const char* timeout_message);

  // Tells the host's record whether the block is now erased. Only the double-word controller keeps track.
  void noteErased(int32_t block, bool erased);

  bool failUnsupported() { return error.fail(kNotSupported, "STM32 variant not supported"); }
  bool failNoSuchBlock(int32_t block) { return error.fail(kBadRequest, "Block %d is not a block of this bank", block); }

  const uint64_t bi;
  const uint64_t ti;
  STM32ArchInfo info;
  const Controller controller;
  ErrorRecord error;
};

inline constexpr char kControllerBusy[] = "The flash controller is busy";
inline constexpr char kEraseTimedOut[] = "Timeout erasing page";
inline constexpr char kPageBytesInvalid[] = "page_bytes invalid";
inline constexpr char kUnableToUnlock[] = "Unable to unlock block %d";

// Reports the weightiest error flag in the flash-word controller's status, if there is one, in place of whatever `err`
// holds. `err` may be null.
void stm32_report_sr_error(uint32_t status, FlashError* err);
