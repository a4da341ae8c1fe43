// exit_text: the exit text's bytes before its "$", in hex on one line, for
// the browser test to hold the page's text screen to.
#include <stdio.h>
#include <string.h>

#include "engine/driver.h"

int main() {
  const char* end = strchr(mask13::ExitText, '$');
  for (const char* c = mask13::ExitText; c < end; ++c) printf("%02x", unsigned(uint8_t(*c)));
  printf("\n");
  return 0;
}
