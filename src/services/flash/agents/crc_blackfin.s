// CRC-32 of a block, read in half-words. Blackfin.
//   P0 start   P1 table   P3 length in half-words   P5 address of this agent   R3 CRC, in and out
// What .org skips is filled with zeros, which are no-ops.

        .equ    LENGTH, 52
        .section .agent, "ax"

// Advances the CRC, whose low byte already has the data mixed in, by one byte.
        .macro  crc_step
        R1 = R3.B (Z);
        P2 = R1;
        P2 = P1 + (P2 << 2);
        R1 = [P2];
        R3 >>= 8;
        R3 = R3 ^ R1;
        .endm

        // The hardware loop runs from offset 10 to offset 44. The assembler would take a symbol here for 0.
        P5 += 10;
        LT0 = P5;
        P5 += 44 - 10;
        LB0 = P5;
        LC0 = P3;

        .org    10
        R0 = W[P0++] (Z);
        .if     BIG_ENDIAN
        R1 = R0;
        R1 >>= 8;
        R3 = R3 ^ R1;
        crc_step
        R0 = R0.B (Z);
        R3 = R3 ^ R0;
        crc_step
        .else
        R3 = R3 ^ R0;                   // both bytes at once: the first step shifts the second into place
        crc_step
        crc_step
        .endif
        .org    44 + 2                  // the instruction at the bottom is still inside the loop

        .org    LENGTH - 2
        NOP;
