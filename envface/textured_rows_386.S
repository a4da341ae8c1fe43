// The DOS build's row loop for the textured rasterizer: the walk of
// engine/triangle_walk.h (Rows, SpanFromLeft) and TexelFill of
// textured_raster.cpp together, for a triangle inside the raster limits. The
// C++ side sorts the corners, works out the edge steps and writes both parts
// into texturedRowParts, each with its near side, the one that lies left
// (RowsPart in engine/triangle_walk.h): the near side's u and v as one word
// u x 131072 + v (8 fraction bits each), the far side's lead over it as the
// walk's word. This loop steps the edges, divides each span's u and v changes
// and writes its texels. DOSBox holds it to the portable walk byte for byte
// (tests/dos).
//
// Registers through a part's rows (the steps, gapX and the gap's word are
// memory operands):
//   ebp  place: the near side's x less 1/256 plus 256 x the row's offset,
//        so place >> 8 is the span's first byte
//   ebx  the near side's word
//   ecx  the span's count of pixels, then its turns of 32
//   edx  the word at the pixel: u in bits 17-31, v in bits 0-15, so v's whole
//        part is DH and u's the top seven bits
//   esi  the texel's offset, v x 128 + u, made afresh for each pixel
//   edi  the next byte of the span (ES is the back buffer while a part runs)
//
// Why the texels are TexelFill's: every u and v between two corners lies in
// 0..127 x 256 (the steps truncate toward zero), so u x 131072 + v keeps both
// exactly, v below 32768 and u x 2 below 65536, and the word moves on by a
// step made the same way from the two steps, whatever their signs: adding
// it adds both. movzx takes v's whole part, shld brings u's whole part in
// under it: v x 128 + u, the texel TexelFill reads. The gap is the walk's
// word v x 65536 + u, kept with 32768 added: its top half, shifted down with
// sign, is v's change, its low half less 32768 u's change (each below 32768
// in size), the two divisions of SpanFromLeft. gs movsb copies the texel and
// moves on a byte.
  .code16
  .section .text.FillTexturedRows, "ax", @progbits

#include "engine/row_parts_386.inc"

  .set WORD, NEAR                // the near side's word
  .set WORD_STEP, NEAR_STEP
  .set PART, texturedRowParts    // the part being filled: part 1 is copied over part 0
  .set GAP_BIAS, 32768
  .set TURN, 32                  // pixels a turn of the fill

// FillTexturedRows(uint32_t target): both parts of texturedRowParts, target
// the back buffer's offset in FS, the texture at offset 0 of GS.
  ROW_LOOP_ENTRY FillTexturedRows, texturedRowParts

PartRows:
  cmpl $0, PART + ROWS
  je 9f
  movl PART + PLACE, %ebp
  addl rowBase, %ebp
  movl PART + WORD, %ebx
  addl $GAP_BIAS, PART + GAP
  pushw %fs
  popw %es
1:
  // The edges a row down, before the row is filled.
  addl PART + PLACE_STEP, %ebp
  addl PART + WORD_STEP, %ebx
  movl PART + GAP, %eax
  addl PART + GAP_STEP, %eax
  movl %eax, PART + GAP
  movl PART + GAP_X, %ecx
  addl PART + GAP_X_STEP, %ecx
  movl %ecx, PART + GAP_X
  sarl $8, %ecx            // n, the ends' distance in whole pixels
  jle 2f
  // From the near side.
  addl $2, %ecx
  sarl $16, %eax
  cltd
  idivl %ecx               // v's step along the span
  movl %eax, texelStep
  movzwl PART + GAP, %eax
  subl $GAP_BIAS, %eax
  cltd
  idivl %ecx               // u's step
  shll $17, %eax
  addl %eax, texelStep
  movl %ebx, %edx
  movl %ebp, %edi
  sarl $8, %edi
  jmp 3f
2:
  je 4f                    // ends less than a pixel apart: nothing
  // The sides have crossed: from the far side, the changes negated.
  negl %ecx
  addl $2, %ecx
  sarl $16, %eax
  movl %eax, leftWord      // v's change
  cltd
  idivl %ecx
  movl %eax, texelStep
  movzwl PART + GAP, %eax
  subl $GAP_BIAS, %eax     // u's change
  movl %eax, %edx
  shll $17, %edx
  addl %edx, leftWord
  cltd
  idivl %ecx
  shll $17, %eax
  addl %eax, texelStep
  negl texelStep
  movl leftWord, %edx
  addl %ebx, %edx
  movl %ebp, %edi
  addl PART + GAP_X, %edi
  subl PART + FAR_BIAS, %edi
  sarl $8, %edi
3:
  // count pixels: count mod 32 of them in a first turn entered part way, then whole turns.
  movw entries(,%ecx,2), %ax
  movw turns(,%ecx,2), %cx
  jmp *%ax
turn:
pixel:
  movzbl %dh, %esi
  shldl $7, %edx, %esi
  movsb %gs:(%si), %es:(%di)
  addl texelStep, %edx
pixelEnd:
  .rept TURN - 1
  movzbl %dh, %esi
  shldl $7, %edx, %esi
  movsb %gs:(%si), %es:(%di)
  addl texelStep, %edx
  .endr
  decw %cx
  jnz turn
4:
  decl PART + ROWS
  jnz 1b
  pushw %ds
  popw %es
9:
  retw

  .set PIXEL_BYTES, pixelEnd - pixel
// By count, 0 to 320: where a span enters the turn (count mod 32 pixels
// before its end, all 32 for none) and how many turns it takes.
  .section .rodata.FillTexturedRows, "a", @progbits
  .p2align 1
entries:
  .set count, 0
  .rept MOST_PIXELS + 1
  .word turn + ((TURN - count % TURN) % TURN) * PIXEL_BYTES
  .set count, count + 1
  .endr
turns:
  .set count, 0
  .rept MOST_PIXELS + 1
  .word (count + TURN - 1) / TURN
  .set count, count + 1
  .endr

  .section .bss.FillTexturedRows, "aw", @nobits
  .p2align 2
rowBase:
  .space 4                 // 256 x the back buffer's offset in FS
texelStep:
  .space 4                 // the span's step of the word
leftWord:
  .space 4                 // the far side's lead over the near side as the loop's word
  .section .note.GNU-stack, "", @progbits
