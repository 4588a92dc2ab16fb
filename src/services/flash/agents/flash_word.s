@ Programs flash 32 bytes at a time: controller variant 5 with 128 KiB sectors.
@   r0 controller   r1 flash address   r2 buffer   r3 length in bytes   sp top of 16 free bytes

        .include "variant5.inc"

        push    {r4-r7}
        program (CR1_PROGRAM | CR1_64_BITS_AT_ONCE), 32
        wait_while_any SR1, SR1_BUSY, r4
        movs    r4, #0
        str     r4, [r0, #CR1]
        pop     {r4-r7}

        pad_to  74
        b       .
