// Opening a bank for erasing and programming. Nothing locks it again: the host's set-up flag relies on that.
//
// The functions that return a bool without saying more give false when they failed. `err` may be null.
#pragma once

#include <cstdint>

class Bank;
struct FlashError;

// Enters the keys of each lock that is closed, and marks the bank set up unless an access failed. Whether the
// controller took the keys shows only in its control register.
bool stm32_unlock(uint64_t bi, FlashError* err);

// Whether the block is write-protected. Only the flash-word controller is asked; the others tell when they refuse.
bool stm32_block_locked(uint64_t bi, int32_t block, FlashError* err);

// Fails for a locked block, unless the user allows protection to be removed, in which case it removes it from the bank.
bool stm32_check_protection(uint64_t bi, int32_t block, FlashError* err);

// What precedes every change to a block: unlocking, if the bank is not set up, and the protection check. `err` is the
// record that `bank` was made with.
bool open_for_writing(Bank& bank, int32_t block, FlashError* err);
