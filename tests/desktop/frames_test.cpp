// The hand-over of frames from the effect to the window.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/desktop/frames.h"

namespace mask13::desktop {
namespace {

// A frame whose every byte is `mark`, and a DAC likewise.
struct Marked {
  uint8_t screen[kFrameBytes];
  uint8_t dac[kPaletteBytes];
  explicit Marked(uint8_t mark) {
    memset(screen, mark, sizeof screen);
    memset(dac, mark & 0x3F, sizeof dac);
  }
};

TEST(FrameMailbox, TheWindowGetsTheNewestFrameOnce) {
  FrameMailbox box;
  auto picture = std::make_unique<Picture>();
  uint64_t seen = 0;
  EXPECT_FALSE(box.TakeNewer(seen, *picture)) << "before the first frame";

  box.Publish(Marked(1).screen, Marked(1).dac);
  ASSERT_TRUE(box.TakeNewer(seen, *picture));
  EXPECT_EQ(picture->screen[0], 1);
  EXPECT_EQ(seen, 1u);
  EXPECT_FALSE(box.TakeNewer(seen, *picture)) << "the same frame again";

  // A monitor slower than the effect: two frames come before it looks.
  for (uint8_t mark : {2, 3}) box.Publish(Marked(mark).screen, Marked(mark).dac);
  ASSERT_TRUE(box.TakeNewer(seen, *picture));
  EXPECT_EQ(picture->screen[kFrameBytes - 1], 3);
  EXPECT_EQ(picture->dac[kPaletteBytes - 1], 3);
  EXPECT_EQ(seen, 3u);
}

// The effect publishing at full speed while the window takes frames on
// another thread: every frame taken is one whole frame, never parts of two,
// and they come in order.
TEST(FrameMailbox, FramesTakenWhilePublishingAreWholeAndInOrder) {
  FrameMailbox box;
  std::atomic<bool> done{false};
  std::thread effect([&] {
    auto frame = std::make_unique<Marked>(0);
    for (int k = 1; k <= 3000; ++k) {
      memset(frame->screen, k & 0xFF, sizeof frame->screen);
      memset(frame->dac, k & 0x3F, sizeof frame->dac);
      box.Publish(frame->screen, frame->dac);
    }
    done = true;
  });
  auto picture = std::make_unique<Picture>();
  uint64_t seen = 0, last = 0;
  while (!done || last < 3000) {
    if (!box.TakeNewer(seen, *picture)) continue;
    ASSERT_GT(seen, last);
    last = seen;
    const uint8_t mark = uint8_t(seen & 0xFF);
    for (int i = 0; i < kFrameBytes; i += 997) ASSERT_EQ(picture->screen[i], mark) << "frame " << seen;
    ASSERT_EQ(picture->screen[kFrameBytes - 1], mark);
    ASSERT_EQ(picture->dac[0], seen & 0x3F);
  }
  effect.join();
}

}  // namespace
}  // namespace mask13::desktop
