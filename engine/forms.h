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
