// PROBE.COM: what the DOSBox test asks of the machine around a program run.
//   PROBE KEY      puts a space into the BIOS keyboard buffer (int 16h 05h);
//                  exit code 1 if the buffer was full
//   PROBE WAITING  exit code 1 if a keystroke waited in the BIOS buffer, else 0;
//                  the buffer is left empty
//   PROBE SCREEN   to standard output: "MODE hh" (the BIOS video mode), then
//                  the 25 rows of the 80-column text screen at B800h
//   PROBE BLOCK    to standard output: the paragraphs of the block DOS gave
//                  this program, in hex, as a program started here would get
//   PROBE FILL     fills the free memory above its own 64 KiB with a changing
//                  pattern, so the next program's blocks start with junk
  .code16
  .section .start, "ax", @progbits
  .globl _start
_start:
  cld
  movw $0x81, %si          // the command tail
1:
  lodsb
  cmpb $' ', %al
  je 1b
  cmpb $'\t', %al
  je 1b
  andb $0xDF, %al          // upper case
  cmpb $'K', %al
  je key
  cmpb $'W', %al
  je waiting
  cmpb $'S', %al
  je screen
  cmpb $'B', %al
  je block
  cmpb $'F', %al
  je fill
  movw $usage, %dx
  movw $usage_end - usage, %cx
  movw $2, %bx
  movb $0x40, %ah
  int $0x21
  movw $0x4C02, %ax
  int $0x21

key:
  movb $0x05, %ah
  movw $0x3920, %cx        // scan code 39h, character 20h: the space bar
  int $0x16
  movb $0x4C, %ah          // AL = 0 when stored, 1 when the buffer was full
  int $0x21

waiting:
  xorb %bl, %bl
2:
  movb $0x01, %ah
  int $0x16
  jz 3f
  movb $1, %bl
  xorb %ah, %ah            // take it
  int $0x16
  jmp 2b
3:
  movb %bl, %al
  movb $0x4C, %ah
  int $0x21

screen:
  movb $0x0F, %ah
  int $0x10                // AL = current mode
  movw $line + 5, %di
  call hex_byte
  movw $0x0A0D, (%di)
  movw $line, %dx
  movw $9, %cx
  call write_out
  movw $0xB800, %ax
  movw %ax, %fs
  xorw %si, %si            // offset of the row in the text screen
  movw $25, %bp
6:
  movw $line, %di
  movw $80, %cx
7:
  movb %fs:(%si), %al      // character; its attribute byte is skipped
  addw $2, %si
  stosb
  loop 7b
  movw $0x0A0D, (%di)
  movw $line, %dx
  movw $82, %cx
  call write_out
  decw %bp
  jnz 6b
  movw $0x4C00, %ax
  int $0x21

block:
  movw 2, %ax              // PSP:0002, the segment past this block
  movw %cs, %bx
  subw %bx, %ax
  movw $line, %di
  push %ax
  movb %ah, %al
  call hex_byte_at
  pop %ax
  call hex_byte_at
  movw $0x0A0D, (%di)
  movw $line, %dx
  movw $6, %cx
  call write_out
  movw $0x4C00, %ax
  int $0x21

// AL as two hex digits at DI (hex_byte writes "MODE " before them).
hex_byte:
  movl $0x45444F4D, line   // "MODE"
  movb $' ', line + 4
hex_byte_at:
  movb %al, %ah
  shrb $4, %al
  call hex_digit
  movb %ah, %al
  andb $0x0F, %al
hex_digit:
  addb $'0', %al
  cmpb $'9', %al
  jbe 5f
  addb $'A' - '9' - 1, %al
5:
  stosb
  ret

// CX bytes at DX to standard output (DOS 40h).
write_out:
  movw $1, %bx
  movb $0x40, %ah
  int $0x21
  ret

fill:
  movw %cs, %dx
  addw $0x1000, %dx        // the first paragraph past this program's segment
  movw $0xA55A, %ax
8:
  cmpw 2, %dx              // PSP:0002, the end of the block
  jae 10f
  movw %dx, %es
  xorw %di, %di
  movw 2, %cx
  subw %dx, %cx
  cmpw $0x0800, %cx        // at most 32 KiB at a time
  jbe 9f
  movw $0x0800, %cx
9:
  addw %cx, %dx
  shlw $3, %cx             // words
11:
  stosw
  rolw $3, %ax
  addw $0x3B17, %ax
  loop 11b
  jmp 8b
10:
  movw $0x4C00, %ax
  int $0x21

usage:
  .ascii "usage: PROBE KEY|WAITING|SCREEN|BLOCK|FILL\r\n"
usage_end:

  .section .bss
line:
  .skip 82
  .section .note.GNU-stack, "", @progbits
