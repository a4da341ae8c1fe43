#!/usr/bin/env python3
"""The DOS speed benchmark's reading of DOSBox's video capture (bench/dos_speed.py).

  dos_speed_test.py --facecap FACECAP rules
      Pictures made from the host's frames, whole, torn and wrong, and runs of
      positions with and without a missed frame: what the benchmark names them
      and whether it says the program holds 70.
  dos_speed_test.py --facecap FACECAP --dos-dir DIR capture PROGRAM
      A short capture of the program in DOSBox at full speed: every refresh is
      named, and each shows about the frame after the one before.
"""
import argparse
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'bench'))
import dos_speed  # noqa: E402
from dosbox_session import BLACK, Failure, FrameFinder, host_frames  # noqa: E402

ARGS = None


def torn(newer, older, new_rows, split_at=None):
    """A refresh that shows `newer` in its first new_rows rows and `older` below,
    with row split_at (if given) newer up to column 100 and older after it."""
    rows = [newer[y * 320:(y + 1) * 320] if y < new_rows else older[y * 320:(y + 1) * 320]
            for y in range(200)]
    if split_at is not None:
        y = split_at
        rows[y] = newer[y * 320:y * 320 + 100] + older[y * 320 + 100:(y + 1) * 320]
    return b''.join(rows)


def counted_on(frames_per_refresh):
    """Positions of refreshes that each move on by the given frames."""
    pos, at = [], 0
    for step in frames_per_refresh:
        at += step
        pos.append(at)
    return pos


class Rules(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.frames, _ = host_frames(ARGS.facecap, 'litface', tempfile.mkdtemp(dir=ARGS.work))
        cls.finder = FrameFinder(cls.frames, dos_speed.SPLIT_ROWS)

    def test_pictures_are_named_by_the_frames_they_show(self):
        f = self.frames
        cases = [
            ('a whole frame', f[17], (17, 17)),
            ('the black screen', bytes(64000), (BLACK, BLACK)),
            ('frame 18 being copied over 17', torn(f[18], f[17], 120), (17, 18)),
            ('the copy caught in a row', torn(f[18], f[17], 90, split_at=110), (17, 18)),
            ('the cycle wrapping: frame 0 over 359', torn(f[0], f[359], 60), (359, 0)),
            ('frame 0 over the black screen', torn(f[0], bytes(64000), 150), (BLACK, 0)),
        ]
        for what, picture, wanted in cases:
            with self.subTest(what):
                seen = self.finder.find(picture, near=16)
                self.assertIsNotNone(seen)
                self.assertEqual(seen[:2], wanted)

    def test_pictures_of_no_frame_are_refused(self):
        f = self.frames
        changed = bytearray(f[40])
        changed[100 * 320 + 160] ^= 0x55  # one pixel in the middle of the face
        two_apart = torn(f[42], f[40], 100)  # not one frame after the other
        for what, picture in (('one pixel changed', bytes(changed)), ('frames two apart', two_apart)):
            with self.subTest(what):
                self.assertIsNone(self.finder.find(picture))
                with self.assertRaises(Failure):
                    dos_speed.positions(self.finder, [self.frames[39], picture])

    def test_positions_count_on_over_the_cycle_after_the_black_screen(self):
        f = self.frames
        pictures = [bytes(64000), torn(f[0], bytes(64000), 10), f[0], torn(f[1], f[0], 100), f[1]]
        pictures += [f[k % 360] for k in range(2, 365)]
        pos = dos_speed.positions(self.finder, pictures)
        self.assertEqual(pos[0], 0)  # the black screen and frame 0 over it left out
        self.assertTrue(0 < pos[1] < 1, pos[1])  # part of frame 1's rows copied
        self.assertEqual(pos[2], 1)
        self.assertEqual(pos[-1], 364)  # 359 on to 0, counted on

    def test_a_copy_counts_by_the_rows_it_has_reached(self):
        f = self.frames
        changed = [y for y in range(200) if f[30][y * 320:(y + 1) * 320] != f[31][y * 320:(y + 1) * 320]]
        middle = changed[len(changed) // 2]  # half the rows that differ copied
        pos = dos_speed.positions(self.finder, [f[30], torn(f[31], f[30], middle), f[31]])
        self.assertAlmostEqual(pos[1] - pos[0], 0.5, delta=1 / len(changed))


class Verdicts(unittest.TestCase):
    def test_one_missed_frame_anywhere_fails(self):
        full = counted_on([1] * 480)
        self.assertEqual(dos_speed.holds_70(full), (True, 360))
        self.assertAlmostEqual(dos_speed.frame_rate(full), dos_speed.REFRESH_HZ)
        for missed in (5, 240, 470):  # early, in the middle, near the end
            with self.subTest(missed=missed):
                steps = [1] * 480
                steps[missed] = 0  # that refresh showed the frame before once more
                self.assertEqual(dos_speed.holds_70(counted_on(steps)), (False, 359))

    def test_copies_caught_at_another_row_still_hold(self):
        # The copy caught a little later in one refresh and earlier in the next:
        # no frame is missed.
        steps = [1] * 480
        steps[100], steps[101] = 0.3, 1.7
        steps[300], steps[301] = 1.2, 0.8
        self.assertTrue(dos_speed.holds_70(counted_on(steps))[0])

    def test_half_speed_and_too_short(self):
        half = counted_on([1, 0] * 240)
        self.assertFalse(dos_speed.holds_70(half)[0])
        self.assertAlmostEqual(dos_speed.frame_rate(half), dos_speed.REFRESH_HZ / 2, places=1)
        with self.assertRaises(Failure):
            dos_speed.holds_70(counted_on([1] * 360))

    def test_a_jump_of_two_frames_is_a_wrong_reading(self):
        with self.assertRaises(Failure):
            dos_speed.unwrap([10, 11, 13])
        self.assertEqual(dos_speed.unwrap([358.5, 359.5, 0.25]), [358.5, 359.5, 360.25])


def check_capture(program):
    """A short capture at full speed: each refresh named, and each shows the frame
    after the one before (a copy caught in between counts as half a frame)."""
    args = argparse.Namespace(dos_dir=ARGS.dos_dir, work=ARGS.work, settle=0.5, keep=False)
    frames, _ = host_frames(ARGS.facecap, program, tempfile.mkdtemp(dir=ARGS.work))
    pos = dos_speed.positions(FrameFinder(frames, dos_speed.SPLIT_ROWS),
                              dos_speed.capture(args, program, 150000, 100))
    failures = []
    if len(pos) < 90:
        failures.append(f'only {len(pos)} refreshes show a frame')
    steps = [b - a for a, b in zip(pos, pos[1:])]
    if any(not 0.3 < s < 1.7 for s in steps):
        failures.append(f'refreshes that do not move on by about one frame: {steps}')
    if abs((pos[-1] - pos[0]) - (len(pos) - 1)) > 0.5:
        failures.append(f'{pos[-1] - pos[0]:.2f} frames over {len(pos) - 1} refreshes')
    for failure in failures:
        print('FAIL:', failure)
    print(f'{len(pos)} refreshes, {pos[-1] - pos[0]:.2f} frames on')
    return 1 if failures else 0


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--facecap', required=True)
    parser.add_argument('--dos-dir')
    parser.add_argument('--work', required=True, help='scratch folder, emptied first')
    parser.add_argument('what', choices=['rules', 'capture'])
    parser.add_argument('program', nargs='?')
    ARGS = parser.parse_args()
    ARGS.work = os.path.abspath(ARGS.work)
    import shutil
    shutil.rmtree(ARGS.work, ignore_errors=True)
    os.makedirs(ARGS.work)
    if ARGS.what == 'capture':
        try:
            return check_capture(ARGS.program)
        except Failure as e:
            print('FAIL:', e)
            return 1
    suite = unittest.TestSuite()
    for case in (Rules, Verdicts):
        suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
