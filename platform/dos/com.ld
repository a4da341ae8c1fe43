/* A .COM image: one 64 KiB segment shared by code, data and stack, loaded at
   offset 100h behind the program segment prefix. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_BYTES = 4096;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* A static constructor would need a run-time the program does not have. */
  .ctors : { KEEP(*(.init_array .init_array.* .ctors .ctors.* .preinit_array)) }
  ASSERT(SIZEOF(.ctors) == 0, "static constructors are not supported in the DOS programs")
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  .stack (NOLOAD) : ALIGN(16) {
    . += STACK_BYTES;
    __stack_top = .;
  }
  __footprint_paragraphs = (__stack_top + 15) / 16;
  ASSERT(__stack_top <= 0xFFFE, "the program does not fit its 64 KiB segment")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.llvm*) }
}
