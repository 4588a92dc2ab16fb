@ Programs flash 16 bytes at a time: controller variant 5 with 8 KiB sectors.
@   r0 controller   r1 flash address   r2 buffer   r3 length in bytes   sp top of 16 free bytes

        .include "variant5.inc"

        push    {r4-r7}
        program CR1_PROGRAM, 16
        wait_while_any SR1, (SR1_BUSY | SR1_QUEUED), r4
        pop     {r4-r7}

        pad_to  76
        b       .
