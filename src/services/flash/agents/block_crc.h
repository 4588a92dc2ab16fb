// The standard CRC-32 of a flash block. `err` may be null; after an error the result is meaningless.
#pragma once

#include <cstdint>

struct FlashError;

// Reads the block through the host.
uint32_t host_block_crc(uint64_t bi, int32_t block, FlashError* err);

// Computes it on the target when the block is large, there is an agent for the processor and the target has the RAM and
// a breakpoint for it. Otherwise host_block_crc.
uint32_t agent_block_crc(uint64_t bi, int32_t block, FlashError* err);
