@ Programs flash eight bytes at a time: controller variant 3. ARMv6-M instructions, but the buffer may be only
@ 2-aligned, so the core must be one that loads unaligned words, as all with this controller do.
@   r0 controller   r1 flash address   r2 busy bit   r3 value for CR   r5 buffer   r8 end of the buffer

        .include "thumb.inc"
        .equ    SR, 0x10
        .equ    CR, 0x14

next:   ldr     r4, [r5]
        str     r3, [r0, #CR]
        dsb
        str     r4, [r1]
        ldr     r4, [r5, #4]
        str     r4, [r1, #4]            @ the second word starts the operation
        wait_while_busy SR, r4
        adds    r1, #8
        adds    r5, #8
        cmp     r5, r8
        blo     next

        pad_to  36
        bkpt    #0
