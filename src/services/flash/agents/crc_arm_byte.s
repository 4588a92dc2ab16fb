@ CRC-32 of a block on a bus that allows only byte reads. ARMv4T Thumb.
@   r0 table   r1 start   r2 end   r3 CRC, in and out

        .include "thumb.inc"

next:   ldrb    r4, [r1]
        adds    r1, #1
        eors    r3, r4
        crc_step r4
        cmp     r1, r2
        bmi     next                    @ the sign of the difference is right anywhere in memory, even at its top

        pad_to  22
        movs    r0, r0                  @ the no-op whose encoding is 0
