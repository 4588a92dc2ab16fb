| CRC-32 of a block, read in half-words. ColdFire ISA A, which is always big-endian.
|   d0 CRC, in and out   d3 0xFF   a0 table   a1 start   a2 end

        .equ    LENGTH, 44
        .section .agent, "ax"

| Advances the CRC by the low byte of \data, and changes \data.
        .macro  crc_step data
        eor.l   %d0, \data
        and.l   %d3, \data
        move.l  (0, %a0, \data\().l*4), \data
        lsr.l   #8, %d0
        eor.l   \data, %d0
        .endm

start:  move.w  (%a1)+, %d1
        move.l  %d1, %d2
        lsr.l   #8, %d2
        crc_step %d2
        crc_step %d1
        cmpa.l  %a2, %a1
        bmi.s   start                   | the sign of the difference is right anywhere in memory, even at its top

        .rept   4
        nop
        .endr
        .org    start + LENGTH - 2
        nop
