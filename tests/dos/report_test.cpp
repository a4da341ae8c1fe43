// The line of output of the DOS test and step-counting programs, run on the
// PC model: what each piece adds, and a line longer than its buffer.
#include "platform/dos/report.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/pc.h"

namespace mask13::test {
namespace {

std::string Written() { return std::string(pc::Text(), pc::TextLength()); }

TEST(DosReport, PiecesMakeOneLine) {
  pc::PowerOn();
  dos::Put("step ");
  dos::PutNumber(0x1a2b, 16);
  dos::Put(" ");
  dos::PutNumber(0);
  dos::Put(" ");
  dos::PutNumber(4294967295u);
  dos::Put(" ");
  dos::PutNumber(5, 2);
  dos::Say();
  dos::PutSigned(-7);
  dos::Put(" ");
  dos::PutSigned(INT32_MIN);
  dos::Put(" ");
  dos::PutSigned(INT32_MAX);
  dos::Say();
  EXPECT_EQ(Written(), "step 1a2b 0 4294967295 101\r\n-7 -2147483648 2147483647\r\n");
}

TEST(DosReport, LongLineIsCutAndStillEnds) {
  pc::PowerOn();
  const std::string longer(300, 'x');
  dos::Put(longer.c_str());
  for (int i = 0; i < 20; ++i) dos::PutSigned(INT32_MIN);
  dos::Say();
  dos::Put("next");
  dos::Say();
  EXPECT_EQ(Written(), std::string(253, 'x') + "\r\nnext\r\n");
}

}  // namespace
}  // namespace mask13::test
