# CRC-32 of a block, read in words. MIPS I: no instruction uses the result of the load just before it.
#   $1 table   $3 CRC, in and out   $4 start   $5 address of the last word

        .equ    LENGTH, 144
        .set    noreorder
        .set    noat
        .section .agent, "ax"

# Advances the CRC by the byte that lies \shift bits up in $6.
        .macro  crc_step shift
        .if     \shift
        srl     $7, $6, \shift
        xor     $7, $7, $3
        .else
        xor     $7, $6, $3
        .endif
        andi    $7, $7, 0xFF
        sll     $7, $7, 2
        addu    $7, $7, $1
        lw      $7, 0($7)
        srl     $3, $3, 8
        xor     $3, $3, $7
        .endm

start:  lw      $6, 0($4)
        nop
        .irp    shift, 0, 8, 16, 24
        .if     BIG_ENDIAN
        crc_step (24 - \shift)
        .else
        crc_step \shift
        .endif
        .endr
        bne     $4, $5, start
        addiu   $4, $4, 4               # in the branch's delay slot

        .org    start + LENGTH - 4
        nop
