# CRC-32 of a block, read in words. 32-bit PowerPC.
#   r1 table   r3 CRC, in and out   r4 start   r5 address of the last word

        .equ    LENGTH, 120
        .section .agent, "ax"

# Advances the CRC by the byte that lies \shift bits up in r6.
        .macro  crc_step shift
        rotlwi  %r7, %r6, (32 - \shift) % 32
        xor     %r7, %r7, %r3
        rlwinm  %r7, %r7, 2, 22, 29     # four times the low byte
        lwzx    %r7, %r1, %r7
        srwi    %r3, %r3, 8
        xor     %r3, %r3, %r7
        .endm

start:  lwz     %r6, 0(%r4)
        .irp    shift, 0, 8, 16, 24
        .if     BIG_ENDIAN
        crc_step (24 - \shift)
        .else
        crc_step \shift
        .endif
        .endr
        cmplw   %r4, %r5
        addi    %r4, %r4, 4
        bne     start

        nop
        .org    start + LENGTH - 4
        nop
