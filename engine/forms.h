// Which form of the hot loops a build carries. Each fast form leaves exactly
// the bytes of the literal form beside it (tests hold the two side by side).
// A build that counts bytes defines MASK13_LITERAL_FORMS and carries only the
// literal forms.
#pragma once

#if defined(MASK13_LITERAL_FORMS)
#define MASK13_FAST_FORMS 0
#else
#define MASK13_FAST_FORMS 1
#endif

// Wide forms: spans written 16 bytes at a time through integer vector
// registers and span steps divided by a reciprocal multiply. A build whose
// target has such registers defines MASK13_WIDE_TARGET; the others, and
// builds of the literal forms, carry the byte loops.
#if MASK13_FAST_FORMS && defined(MASK13_WIDE_TARGET)
#define MASK13_WIDE_FORMS 1
#else
#define MASK13_WIDE_FORMS 0
#endif
