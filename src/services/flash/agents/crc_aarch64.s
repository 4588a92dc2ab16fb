// CRC-32 of a block, read in bytes. AArch64.
//   x0 start, and the CRC on the way out   x1 length in bytes   x2 table

        .equ    LENGTH, 60
        .section .agent, "ax"

start:  mov     w3, #0xFFFFFFFF
        cbz     x1, done
next:   ldrb    w4, [x0], #1
        eor     w4, w4, w3
        and     w4, w4, #0xFF
        ldr     w4, [x2, w4, uxtw #2]
        eor     w3, w4, w3, lsr #8
        subs    x1, x1, #1
        b.ne    next
done:   mov     w0, w3

        .rept   4
        nop
        .endr
        .org    start + LENGTH - 4
        b       .
