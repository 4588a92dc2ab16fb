@ Programs flash half a page at a time: controller variant 4. ARMv6-M.
@   r0 controller   r1 flash address   r2 busy bit   r3 value for PECR   r4 bytes in half a page
@   r5 buffer       r8 end of the buffer

        .include "thumb.inc"
        .equ    PECR, 0x04
        .equ    SR, 0x18

next:   str     r3, [r0, #PECR]
        wait_while_busy SR, r6
        adds    r6, r5, r4
        mov     r12, r6                 @ where this half page ends in the buffer

word:   ldrh    r6, [r5]                @ the buffer may be only 2-aligned, and an M0+ faults on an unaligned word
        ldrh    r7, [r5, #2]
        lsls    r7, r7, #16
        orrs    r6, r7
        stmia   r1!, {r6}
        adds    r5, #4
        cmp     r5, r12
        blo     word

        wait_while_busy SR, r6
        cmp     r5, r8
        blo     next

        pad_to  62
        bkpt    #0
