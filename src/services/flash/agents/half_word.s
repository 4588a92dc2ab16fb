@ Programs flash one half-word at a time: controller variants 1 and 2. ARMv6-M.
@   r0 controller   r1 flash address   r2 busy bit   r3 value for CR   r5 buffer   r8 end of the buffer

        .include "thumb.inc"
        .equ    SR, 0x0C
        .equ    CR, 0x10

next:   ldrh    r4, [r5]
        str     r3, [r0, #CR]
        dsb
        strh    r4, [r1]
        wait_while_busy SR, r4
        adds    r1, #2
        adds    r5, #2
        cmp     r5, r8
        blo     next

        pad_to  32
        .if     END_ON_BREAKPOINT
        bkpt    #0
        .else
        b       .
        .endif
