// Which form of the hot loops a build carries. Each fast form leaves exactly
// the bytes of the literal form beside it (tests hold the two side by side).
// A build that counts bytes defines MASK13_LITERAL_FORMS and carries only the
// literal forms; the DOS build, whose far pointers rule out the host's wide
// stores and library moves, never carries the host forms.
#pragma once

#if defined(MASK13_LITERAL_FORMS)
#define MASK13_FAST_FORMS 0
#else
#define MASK13_FAST_FORMS 1
#endif

#if MASK13_FAST_FORMS && !defined(MASK13_DOS)
#define MASK13_HOST_FORMS 1
#else
#define MASK13_HOST_FORMS 0
#endif
