// Entry of a .COM program: DOS has loaded the file at offset 100h of the
// program segment prefix, with CS = DS = ES = SS and every free paragraph of
// conventional memory in the program's block. The compiled code addresses
// through 32-bit registers, so the upper halves of ESP must be zero.
  .code16
  .section .start, "ax", @progbits
  .globl _start
_start:
  cld
  movzwl %sp, %esp
  // PSP:0002 is the segment just past the block. The variables and the stack
  // must lie inside it before anything may touch them.
  movw 2, %ax
  movw %cs, %bx
  subw %bx, %ax
  cmpw $__footprint_paragraphs, %ax
  jb 1f
  movl $__stack_top, %esp
  // The variables without an initial value: DOS leaves whatever the memory held.
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  calll DosMain
1:
  // Too small: even the stack DOS gave may lie past the block. The command-line
  // area of the segment prefix (80h..FFh, with the file control blocks below it
  // down to 5Ch) takes the few bytes the message needs.
  movl $0x100, %esp
  calll DosNoRoom
  .section .note.GNU-stack, "", @progbits
