// The DOS build's row loop for the shaded rasterizer: the walk of
// triangle_walk.h (Rows, SpanFromLeft) and ShadeFill of shaded_raster.cpp together,
// for a triangle inside the raster limits. The C++ side sorts the corners,
// works out the edge steps and writes both parts into shadedRowParts, each
// with its near side, the one that lies left (RowsPart in triangle_walk.h);
// this loop steps the edges, divides each span's shade change and writes its
// bytes. DOSBox holds it to the portable walk byte for byte (tests/dos).
//
// Registers through a part's rows (the steps are memory operands):
//   ebp  place: the near side's x less 1/256 plus 256 x the row's offset,
//        so place >> 8 is the span's first byte
//   ebx  the near side's shade, 9 fraction bits
//   esi  gapX: the far side's x less the near side's (with its bias)
//   ecx  the span's count of pixels, then where the fill is entered
//   edi  the next byte of the span (ES is the back buffer while a part runs)
//   eax, edx  through the fill, the shade and its step turned right by 9:
//        bits 0-7 the palette index (shade bits 9-16), bits 23-31 the 9
//        fraction bits, bits 8-22 room for the carries out of the index.
//
// Why the fill writes ShadeFill's bytes: a byte is bits 9-16 of start +
// k x step, which only bits 0-16 of the two decide. The fraction carries out
// of bit 31 into CF, and adc adds that to the index one pixel later; so the
// fraction is kept one pixel ahead of the index: before the first byte the
// index is the start's and the fraction has had the step added once, its
// carry in CF. Each adc then makes the next index with the carry of the
// pixel before and moves the fraction on; stosb and the unrolled run leave
// the flags alone. The step's bits 8-22 are cleared so that nothing carries
// into the fraction; the start's hold the shade's bits 17-31, below 256
// (shades are below 2^25), and 320 carries cannot fill them up to bit 23.
// The span itself is SpanFromLeft's: count = n + 2, the step the change
// divided by count toward zero (idiv), from the near side; from the far side
// in the rare row where the sides have crossed.
  .code16
  .section .text.FillShadedRows, "ax", @progbits

#include "engine/row_parts_386.inc"

  .set SHADE, NEAR           // the near side's shade, 9 fraction bits
  .set SHADE_STEP, NEAR_STEP
  .set PART, shadedRowParts  // the part being filled: part 1 is copied over part 0

// FillShadedRows(uint32_t target): both parts of shadedRowParts, target the
// back buffer's offset in FS.
  ROW_LOOP_ENTRY FillShadedRows, shadedRowParts

PartRows:
  cmpl $0, PART + ROWS
  je 9f
  movl PART + PLACE, %ebp
  addl rowBase, %ebp
  movl PART + SHADE, %ebx
  movl PART + GAP_X, %esi
  pushw %fs
  popw %es
1:
  // The edges a row down, before the row is filled.
  addl PART + PLACE_STEP, %ebp
  addl PART + SHADE_STEP, %ebx
  addl PART + GAP_X_STEP, %esi
  movl PART + GAP, %eax
  addl PART + GAP_STEP, %eax
  movl %eax, PART + GAP
  movl %esi, %ecx
  sarl $8, %ecx            // n, the ends' distance in whole pixels
  jle 2f
  // From the near side.
  addl $2, %ecx
  cltd
  idivl %ecx               // the shade's step along the span
  rorl $9, %eax
  andl $0xFF8000FF, %eax
  movl %eax, %edx
  movl %ebx, %eax
  rorl $9, %eax
  subb %dl, %al
  movl %ebp, %edi
  sarl $8, %edi
  negl %ecx
  leal fillEnd(,%ecx,4), %ecx
  addl %edx, %eax          // the fraction a pixel ahead, its carry in CF
  jmp *%cx
2:
  je 4f                    // ends less than a pixel apart: nothing
  // The sides have crossed: from the far side, the change negated.
  negl %ecx
  addl $2, %ecx
  cltd
  idivl %ecx
  negl %eax
  rorl $9, %eax
  andl $0xFF8000FF, %eax
  movl %eax, %edx
  movl %ebx, %eax
  addl PART + GAP, %eax
  rorl $9, %eax
  subb %dl, %al
  movl %ebp, %edi
  addl %esi, %edi
  subl PART + FAR_BIAS, %edi
  sarl $8, %edi
  negl %ecx
  leal fillEnd(,%ecx,4), %ecx
  addl %edx, %eax
  jmp *%cx
  // count bytes: entered count pairs before the end (four bytes a pair).
  .rept MOST_PIXELS
  stosb
  adcl %edx, %eax
  .endr
fillEnd:
4:
  decl PART + ROWS
  jnz 1b
  pushw %ds
  popw %es
9:
  retw

  .section .bss.FillShadedRows, "aw", @nobits
  .p2align 2
rowBase:
  .space 4                 // 256 x the back buffer's offset in FS
  .section .note.GNU-stack, "", @progbits
