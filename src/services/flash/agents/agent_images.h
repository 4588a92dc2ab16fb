// The machine code of the agents, the small programs that the driver runs in the target's RAM.
//
// An image is a list of instruction words, which the host stores in the target's byte order. It runs at any address
// that is aligned to its words, from its first word, and has finished when it arrives at its last. It may change any
// general register. The sources are the assembly files beside this one; `./run agents` turns them into words.
#pragma once

#include <cstdint>
#include <span>

#include "services/flash/agents/agent_words.h"

using AgentImage16 = std::span<const uint16_t>;
using AgentImage32 = std::span<const uint32_t>;

// Programming agents. The controller is unlocked and idle, the buffer is at least 2-aligned, and the flash address and
// the length are multiples of the agent's unit. r1 follows the flash address. None looks at the error flags.

// r0 controller, r1 flash address, r2 busy bit of the status register, r3 value for the control register, r5 buffer,
// r8 end of the buffer. They program one unit before they look at r8, so the buffer must not be empty.
inline constexpr AgentImage16 kHalfWordAgent = agent_words::half_word;                       // variant 1; 2 bytes
inline constexpr AgentImage16 kHalfWordBreakpointAgent = agent_words::half_word_breakpoint;  // variant 2; 2 bytes
inline constexpr AgentImage16 kDoubleWordAgent = agent_words::double_word;                   // variant 3; 8 bytes
inline constexpr AgentImage16 kHalfPageAgent = agent_words::half_page;  // variant 4; r4 bytes, a multiple of 4

// Variant 5. r0 controller, r1 flash address, r2 buffer, r3 length in bytes, sp top of 16 free bytes.
inline constexpr AgentImage16 kQuadWordAgent = agent_words::quad_word;    // 8 KiB sectors; 16 bytes
inline constexpr AgentImage16 kFlashWordAgent = agent_words::flash_word;  // 128 KiB sectors; 32 bytes

// CRC agents. The table holds the 256 words of the reflected CRC-32. The block is not empty, and its address and size
// are multiples of the agent's load unit. The CRC is the complement of the result.

// r0 table, r1 start, r2 end, r3 0xFFFFFFFF, r6 0xFF. Result in r3. They load 2 bytes at a time, the byte agent 1.
inline constexpr AgentImage16 kArmCrcAgent = agent_words::crc_arm_little;
inline constexpr AgentImage16 kArmCrcAgentBigEndian = agent_words::crc_arm_big;
inline constexpr AgentImage16 kArmByteCrcAgent = agent_words::crc_arm_byte;

// r0 start, r1 size, r2 table. Result in r0. It loads 1 byte at a time.
inline constexpr AgentImage32 kAArch64CrcAgent = agent_words::crc_aarch64;

// r1 table, r3 0xFFFFFFFF, r4 start, r5 address of the last word. Result in r3. They load 4 bytes at a time.
inline constexpr AgentImage32 kMipsCrcAgent = agent_words::crc_mips_little;
inline constexpr AgentImage32 kMipsCrcAgentBigEndian = agent_words::crc_mips_big;
inline constexpr AgentImage32 kPowerPcCrcAgent = agent_words::crc_powerpc_little;
inline constexpr AgentImage32 kPowerPcCrcAgentBigEndian = agent_words::crc_powerpc_big;

// d0 0xFFFFFFFF, d3 0xFF, a0 table, a1 start, a2 end. Result in d0. It loads 2 bytes at a time.
inline constexpr AgentImage16 kColdFireCrcAgent = agent_words::crc_coldfire;

// P0 start, P1 table, P3 size / 2, P5 the agent's address, R3 0xFFFFFFFF. Result in R3. They load 2 bytes at a time.
inline constexpr AgentImage16 kBlackfinCrcAgent = agent_words::crc_blackfin_little;
inline constexpr AgentImage16 kBlackfinCrcAgentBigEndian = agent_words::crc_blackfin_big;
