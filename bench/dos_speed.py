#!/usr/bin/env python3
"""How fast an emulated PC the DOS programs need: DOSBox at fixed speeds.

  dos_speed.py --dos-dir build/dos --facecap build/tools/facecap/facecap [PROGRAM ...]

For each program (all three by default) it prints

  rate PROGRAM N F        the frames a second shown at N cycles/ms, for each N of --rates
  threshold PROGRAM N     the lowest N at which the program holds 70 frames a second

With --steps it prints instead, from one cycle of the program's step counter
(ENVSTEPS.COM, LITSTEPS.COM, DEPSTEPS.COM: bench/dos_steps.cpp),

  steps PROGRAM STEP MEAN MAX   the step's instructions per frame, over the cycle and at most
  steps PROGRAM frame - MAX     the most instructions between two retrace waits

DOSBox 0.74 runs with cputype=386, core=normal, machine=svga_s3 and cycles=fixed N.
Its normal core counts one cycle per instruction (and one per repetition of a
string instruction), so N is instructions per emulated millisecond. Its video
capture writes one AVI frame per emulated refresh (70.0863 a second, in emulated
time: the host's load does not enter). Each refresh is named by the frame of
facecap's 360-frame cycle it shows, whole or with the next frame partly copied
over it (a position between the two, by the rows copied). The program holds 70
exactly when every refresh 360 refreshes after another shows the position 360
frames after that one's, to within half a frame: where a copy is caught varies
a little, but one refresh that misses its frame puts every later one a whole
frame behind.

The threshold is found by bisection to --resolution cycles, starting from a
guess that the program's step counter gives (see --steps). Each run takes
about ten seconds; progress goes to standard error, the results to standard
output. Not part of the tests.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'dos'))
from dosbox_session import BLACK, IMAGES, Dosbox, Failure, FrameFinder, dos_lines, host_frames  # noqa: E402

REFRESH_HZ = 70.0863  # mode 13h: 25.175 MHz / (800 x 449)
CYCLE = 360
# The capture key is F11 alone, the key that ends the program Space.
MAPPER = """\
hand_video "key 292"
key_space "key 32"
"""
SPLIT_ROWS = 8  # rows a refresh may catch half copied: DOSBox draws the screen in parts


def decode(avi):
    """The 64,000 palette indices of every refresh in the capture, in order."""
    raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', avi, '-map', '0:v:0', '-vsync',
                          'passthrough', '-f', 'rawvideo', '-pix_fmt', 'pal8', '-'],
                         capture_output=True, check=True).stdout
    size = 64000 + 1024  # indices, then the palette as 256 entries of B G R A
    if len(raw) % size:
        raise Failure(f'{avi}: {len(raw)} bytes decoded, not a whole number of 320 x 200 refreshes')
    return [raw[i:i + 64000] for i in range(0, len(raw), size)]


def positions(finder, refreshes):
    """The position of each refresh in frames, counted on from the first frame
    seen: frame k whole is k; frame k + 1 being copied over it is k plus the part
    of the rows that differ between the two already copied (a row caught half
    copied counts half). Refreshes before the first frame (the black screen,
    frame 0 being copied over it) are left out. Raises Failure on a refresh that
    shows neither."""
    found, near = [], None
    for i, pixels in enumerate(refreshes):
        seen = finder.find(pixels, near)
        if seen is None:
            best, shared, differ = finder.nearest(pixels)
            raise Failure(f'refresh {i} shows no frame of the cycle (nearest: frame {best}, '
                          f'{shared} of 200 rows shared, {differ} pixels differ)')
        older, newer, new_rows, split, changed = seen
        if older == BLACK:
            if found:
                raise Failure(f'refresh {i} shows the black screen after frame {int(found[-1])}')
            continue
        found.append(older + ((new_rows + split / 2) / changed if changed else 0))
        near = older
    return unwrap(found)


def unwrap(places):
    """Positions modulo the cycle made to count on: between one refresh and the
    next the program moves on by less than two frames."""
    out = []
    for p in places:
        if not out:
            out.append(p)
            continue
        step = (p - out[-1]) % CYCLE
        if step >= 2:
            raise Failure(f'refresh {len(out)} jumps {step:.2f} frames ahead of the one before')
        out.append(out[-1] + step)
    return out


def holds_70(pos):
    """Whether every refresh shows the frame 360 frames after the one shown 360
    refreshes earlier (within half a frame: where a copy is caught varies a little
    from cycle to cycle, a missed frame puts every later refresh a whole frame
    behind); also the smallest such distance, in frames."""
    if len(pos) <= CYCLE:
        raise Failure(f'only {len(pos)} refreshes with a frame: the rule needs more than {CYCLE}')
    least = min(pos[i + CYCLE] - pos[i] for i in range(len(pos) - CYCLE))
    return least > CYCLE - 0.5, least


def frame_rate(pos):
    """Frames a second, from the frames between refreshes 360 apart."""
    pairs = range(len(pos) - CYCLE)
    return REFRESH_HZ * sum(pos[i + CYCLE] - pos[i] for i in pairs) / len(pairs) / CYCLE


def wait_refreshes(box, count, timeout=120):
    """The capture's path once it holds about `count` refreshes. They are counted
    in the file as DOSBox writes it (one video chunk, "00dc", per refresh): on a
    busy host the emulated time runs slower than the real."""
    deadline = box.until(timeout)
    while time.monotonic() < deadline:
        time.sleep(0.5)
        box.check_running()
        captures = [name for name in os.listdir(box.cap) if name.endswith('.avi')]
        if len(captures) > 1:
            raise Failure(f'{box.cap}: {len(captures)} video captures, wanted 1')
        if captures:
            path = os.path.join(box.cap, captures[0])
            with open(path, 'rb') as f:
                if f.read().count(b'00dc') >= count:
                    return path
    raise Failure(f'the capture did not reach {count} refreshes within {timeout} s')


def session(args, prefix, image_dir, program_line, cycles):
    """A DOSBox session in a fresh work folder whose RUN.BAT runs program_line,
    then writes D:\\DONE.TXT and exits: (the work folder, the session)."""
    work = tempfile.mkdtemp(prefix=prefix, dir=args.work)
    os.makedirs(os.path.join(work, 'd'))
    open(os.path.join(work, 'd', 'RUN.BAT'), 'wb').write(dos_lines(
        '@echo off', program_line, 'echo done> D:\\DONE.TXT', 'exit'))
    return work, Dosbox(work, image_dir, 'svga_s3', cycles, MAPPER)


def capture(args, program, cycles, refreshes):
    """The decoded refreshes of about `refreshes` refreshes of the program's
    effect at `cycles`, captured once the start-up is past."""
    work, box = session(args, f'{program}-{cycles}-', args.dos_dir,
                        f'C:\\{IMAGES[program]} > NUL', cycles)
    with box:
        box.find_window()
        box.wait_window_size('320x200', 60, f'{IMAGES[program]} never switched to 320 x 200')
        time.sleep(args.settle)
        box.key('F11')
        avi = wait_refreshes(box, refreshes)
        box.key('F11')
        box.end_with_key('DONE.TXT')
    pictures = decode(avi)
    if not args.keep:
        shutil.rmtree(work)
    return pictures


class Run:
    """One program at one speed: about `refreshes` refreshes of its effect."""

    def __init__(self, args, program, cycles, finder):
        self.program, self.cycles = program, cycles
        self.pos = positions(finder, capture(args, program, cycles, args.refreshes))
        self.holds, self.least = holds_70(self.pos)
        self.rate = frame_rate(self.pos)

    def __str__(self):
        verdict = 'holds 70' if self.holds else f'falls behind (by {360 - self.least:.2f} frames)'
        return (f'{self.program} at {self.cycles}: {len(self.pos)} refreshes, '
                f'{self.rate:.2f} frames/s, {verdict}')


PIT_HZ = 1193182  # the timer chip's count rate
STEPS_CYCLES = 20000  # a tick is 16.8 instructions; a step may take 1.1 million
STEP_COUNTERS = {'envface': 'ENVSTEPS', 'litface': 'LITSTEPS', 'depthface': 'DEPSTEPS'}


def link_names(map_path):
    """Function names by address, from a link map of the DOS build."""
    names = {}
    for line in open(map_path):
        parts = line.split(None, 1)
        if len(parts) == 2 and parts[0].startswith('0x') and parts[1].rstrip().endswith(')'):
            name = parts[1].strip()
            names[int(parts[0], 16)] = name.split('(')[0].replace('mask13::', '')
    return names


def count_steps(args, program):
    """[(step name, mean instructions per frame, instructions in the heaviest frame)]
    and the most instructions between two retrace waits, from one cycle of the
    program's step counter (bench/dos_steps.cpp) in DOSBox."""
    stem = STEP_COUNTERS[program]
    work, box = session(args, f'{program}-steps-', args.steps_dir,
                        f'C:\\{stem}.COM > D:\\STEPS.TXT', STEPS_CYCLES)
    d = os.path.join(work, 'd')
    with box:
        box.wait_file('DONE.TXT', 180)
    names = link_names(os.path.join(args.map_dir, stem + '.map'))
    per_tick = STEPS_CYCLES * 1000 / PIT_HZ
    lines = [line.split() for line in open(os.path.join(d, 'STEPS.TXT'))]
    empty = [line for line in lines if line[0] == 'empty']
    if len(empty) != 1:
        raise Failure(f'{stem}.COM did not report its counts: {lines}')
    cost = int(empty[0][1]) / CYCLE  # ticks of the timing itself, per timed call
    steps, between = [], None
    for line in lines:
        if line[0] == 'step':
            name = names.get(int(line[1], 16), line[1])
            if name == 'WaitRetrace':
                continue  # not timed
            steps.append((name, (int(line[2]) / CYCLE - cost) * per_tick,
                          (int(line[3]) - cost) * per_tick))
        elif line[0] == 'wait':
            between = int(line[1])
    if not args.keep:
        shutil.rmtree(work)
    return steps, (between - len(steps) * cost) * per_tick


class Program:
    """The runs of one program, each speed run once."""

    def __init__(self, args, program):
        self.args, self.program = args, program
        frames, _ = host_frames(args.facecap, program, tempfile.mkdtemp(dir=args.work))
        self.finder = FrameFinder(frames, SPLIT_ROWS)
        self.runs = {}

    def at(self, cycles):
        if cycles not in self.runs:
            run = Run(self.args, self.program, cycles, self.finder)
            print(f'  {run}', file=sys.stderr, flush=True)
            self.runs[cycles] = run
        return self.runs[cycles]

    def threshold(self):
        """The lowest speed that holds 70 to within the resolution. The step
        counter's heaviest pass between two retrace waits, in instructions, over
        the time of a refresh gives a first guess; runs a little above and below
        it bracket the threshold, and bisection narrows the bracket."""
        _, heaviest = count_steps(self.args, self.program)
        guess = heaviest * REFRESH_HZ / 1000
        print(f'  {self.program}: {heaviest:.0f} instructions in the heaviest pass, '
              f'about {guess:.0f} cycles/ms', file=sys.stderr, flush=True)
        for n in (round(guess * 1.004), round(guess * 0.996)):
            self.at(n)
        passing = [n for n, r in self.runs.items() if r.holds]
        while not passing:
            n = 2 * max(self.runs)
            if n > self.args.ceiling:
                raise Failure(f'{self.program} does not hold 70 even at {n // 2} cycles/ms')
            if self.at(n).holds:
                passing.append(n)
        high = min(passing)
        low = max([n for n, r in self.runs.items() if not r.holds and n < high], default=0)
        while high - low > self.args.resolution:
            n = (low + high) // 2
            if self.at(n).holds:
                high = n
            else:
                low = n
        return high


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit('stopped'))
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--build', default='build', help='the CMake build folder (default build)')
    parser.add_argument('--dos-dir', help='the folder with the .COM programs (default BUILD/dos)')
    parser.add_argument('--facecap', help='default BUILD/tools/facecap/facecap')
    parser.add_argument('--steps', action='store_true',
                        help='count the instructions of each step instead')
    parser.add_argument('--rates', default='3000,8000,16000,25000',
                        help='speeds (cycles/ms) whose frame rate is reported')
    parser.add_argument('--resolution', type=int, default=10,
                        help='bisection ends when the bracket is this many cycles/ms wide')
    parser.add_argument('--ceiling', type=int, default=400000,
                        help='the fastest speed tried before giving up')
    parser.add_argument('--cycles', type=int, action='append',
                        help='only run at this speed and report it (repeatable)')
    parser.add_argument('--refreshes', type=int, default=480,
                        help='refreshes captured per run (more than 360)')
    parser.add_argument('--settle', type=float, default=0.5,
                        help='seconds from the mode switch to the start of the capture')
    parser.add_argument('--work', help='scratch folder (default: a temporary one)')
    parser.add_argument('--keep', action='store_true', help='keep each run\'s captures')
    parser.add_argument('programs', nargs='*', metavar='PROGRAM', help=', '.join(IMAGES))
    args = parser.parse_args()
    for name in args.programs:
        if name not in IMAGES:
            parser.error(f'unknown program {name!r} (choose from {", ".join(IMAGES)})')
    for tool in ('dosbox', 'Xvfb', 'xdotool', 'ffmpeg'):
        if not shutil.which(tool):
            sys.exit(f'dos_speed.py: {tool} is not installed (scripts/setup.sh installs it)')
    build = os.path.abspath(args.build)
    args.dos_dir = os.path.abspath(args.dos_dir or os.path.join(build, 'dos'))
    args.facecap = os.path.abspath(args.facecap or os.path.join(build, 'tools', 'facecap', 'facecap'))
    args.steps_dir = os.path.join(build, 'bench', 'dos')
    args.map_dir = os.path.join(build, 'platform', 'dos')
    own_work = args.work is None
    args.work = os.path.abspath(args.work or tempfile.mkdtemp(prefix='dos_speed-'))
    os.makedirs(args.work, exist_ok=True)
    started = time.monotonic()
    try:
        for name in args.programs or list(IMAGES):
            if args.steps:
                steps, frame = count_steps(args, name)
                for step, mean, most in steps:
                    print(f'steps {name} {step} {mean:.0f} {most:.0f}', flush=True)
                print(f'steps {name} frame - {frame:.0f}', flush=True)
                continue
            program = Program(args, name)
            for n in args.cycles or [int(n) for n in args.rates.split(',')]:
                run = program.at(n)
                print(f'rate {name} {n} {run.rate:.1f}', flush=True)
            if not args.cycles:
                print(f'threshold {name} {program.threshold()}', flush=True)
    except (Failure, subprocess.CalledProcessError) as e:
        sys.exit(f'dos_speed.py: {e}')
    finally:
        if own_work and not args.keep:
            shutil.rmtree(args.work, ignore_errors=True)
    print(f'dos_speed.py: {len(args.programs or IMAGES)} programs in '
          f'{time.monotonic() - started:.0f} s', file=sys.stderr)


if __name__ == '__main__':
    main()
