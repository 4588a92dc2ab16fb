@ CRC-32 of a block, read in half-words. ARMv4T Thumb, which every later ARM core runs too.
@   r0 table   r1 start   r2 end   r3 CRC, in and out   r6 0xFF

        .include "thumb.inc"

next:   ldrh    r4, [r1]
        adds    r1, #2
        .if     BIG_ENDIAN
        lsrs    r5, r4, #8
        eors    r3, r5
        crc_step r5
        ands    r4, r6
        eors    r3, r4
        crc_step r5
        .else
        eors    r3, r4                  @ both bytes at once: the first step shifts the second into place
        crc_step r5
        crc_step r5
        .endif
        cmp     r1, r2
        bmi     next                    @ the sign of the difference is right anywhere in memory, even at its top

        pad_to  38
        b       .
