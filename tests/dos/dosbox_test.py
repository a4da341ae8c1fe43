#!/usr/bin/env python3
"""The DOS programs in DOSBox, held to what the host build shows and says.

  dosbox_test.py [paths] --work DIR run PROGRAM
      PROGRAM's effect with standard output in a file: DOSBox's screenshots
      must show frames of the host capture (at least one whole, the others
      caught mid-copy), a key must end it, the file must hold the exit text. Then a keystroke waiting at the start (one
      frame, then the exit text on the cleared screen), then every memory
      request refused in turn under LOADFIX, and just enough memory.
  dosbox_test.py [paths] --work DIR no-vga
      All three programs on an EGA: each ends with its message, in text mode.
  dosbox_test.py [paths] --work DIR moves
      MOVES.COM: the DOS block move against the ascending word move it promises.
  dosbox_test.py [paths] --work DIR rows
      ROWS.COM: the row loops in 386 assembly against the portable walk, on the
      triangles dosrowcases writes.

DOSBox runs under its own Xvfb; xdotool is the keyboard. Inside DOSBox, C: is
the build's DOS folder and D: the work folder, where PROBE.COM (the test's
helper) and the batch files live and every result is written.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import time

from dosbox_session import (IMAGES, Dosbox, Failure, ShotJudge, dos_lines, host_frames,
                            read_indexed_png)

EXIT_TEXT_BYTES = 475  # before the "$"
PARAGRAPH = 16


# The only two keys DOSBox knows here. A screenshot is F12 alone: a hotkey with a
# modifier can lose its modifier when DOSBox changes the window with the video mode,
# and the rest of it would reach DOS as a keystroke and end the program.
SCREENSHOT_KEY = 'F12'
MAPPER = """\
hand_scrshot "key 293"
key_space "key 32"
"""

# Records the exit code of the program before it as D:\\name.RC: RC0, RC1 or RC2+.
RC_BAT = dos_lines(
    '@echo off',
    'if errorlevel 1 goto nonzero',
    'echo RC0> D:\\%1.RC',
    'goto end',
    ':nonzero',
    'if errorlevel 2 goto more',
    'echo RC1> D:\\%1.RC',
    'goto end',
    ':more',
    'echo RC2+> D:\\%1.RC',
    ':end')


# --- What a run left behind --------------------------------------------------

class Results:
    def __init__(self, d):
        self.d = d
        self.failures = []

    def read(self, name):
        path = os.path.join(self.d, name)
        return open(path, 'rb').read() if os.path.exists(path) else None

    def check(self, ok, message):
        if not ok:
            self.failures.append(message)
        return ok

    def rc(self, name):
        text = self.read(name + '.RC')
        return text.strip().decode() if text is not None else 'no exit code recorded'

    def expect_rc(self, name, wanted, what):
        got = self.rc(name)
        self.check(got == wanted, f'{what}: exit code {got}, wanted {wanted}')

    def screen(self, name):
        """(mode, 25 rows without trailing spaces) from PROBE SCREEN."""
        text = self.read(name + '.SCR')
        if text is None:
            return None, []
        lines = text.split(b'\r\n')
        mode = lines[0].decode('latin-1').strip()
        return mode, [row.rstrip(b' \0') for row in lines[1:26]]


def exit_text_rows(exit_text):
    return exit_text.split(b'\r\n')[:-1]  # the text ends with CR LF


# --- The memory cases ---------------------------------------------------------

def memory_thresholds(expect):
    """Paragraphs the program's block must have for each request to be granted: the
    resize first, then each allocation with its own control block of one paragraph."""
    thresholds = [expect['own']]
    for paragraphs in expect['blocks']:
        thresholds.append(thresholds[-1] + 1 + paragraphs)
    return thresholds


def outcome(block, thresholds):
    """The first request refused with a block of this size, or None when all are granted."""
    for request, need in enumerate(thresholds):
        if block < need:
            return request
    return None


MARGIN = 4  # paragraphs kept from every threshold: the environment copy may differ a little


def memory_cases(expect, block_after_1kb, image_bytes):
    """(name, LOADFIX size in KB, predicted block) for each refusal, for just enough,
    and for a block that holds the program's file but not its variables and stack.
    Each KB more that LOADFIX takes is a KB less for the program."""
    def block_after(kb):
        return block_after_1kb - (kb - 1) * 1024 // PARAGRAPH

    def kb_for(block):
        return max(1, 1 + round((block_after_1kb - block) * PARAGRAPH / 1024))

    thresholds = memory_thresholds(expect)
    cases = []
    for request, need in enumerate(thresholds):
        low = thresholds[request - 1] if request else need // 2
        cases.append((f'M{request}', kb_for((low + need) // 2)))
    need = thresholds[-1]
    enough = max(kb for kb in range(1, 640) if block_after(kb) >= need + MARGIN)
    short = enough + 1 if block_after(enough + 1) <= need - MARGIN else enough + 2
    cases.append(('MSHORT', short))
    cases.append(('MENOUGH', enough))
    # The segment prefix and the file, and 1.5 KB more: the 4 KB stack alone does not fit.
    cases.append(('MROOM', kb_for((256 + image_bytes) // PARAGRAPH + 96)))
    return [(name, kb, block_after(kb)) for name, kb in cases]


def memory_batch(image, cases):
    # Every case starts with a keystroke waiting: a run that got its memory draws one
    # frame and ends, instead of waiting for a key that never comes.
    lines = ['@echo off']
    for name, kb, _ in cases:
        lines += [f'LOADFIX -{kb} > NUL',
                  f'PROBE BLOCK > D:\\{name}.BLK',
                  'cls',
                  f'echo MARK-{name}',
                  'PROBE KEY',
                  f'C:\\{image} > D:\\{name}.OUT',
                  f'call D:\\RC.BAT {name}',
                  f'PROBE SCREEN > D:\\{name}.SCR',
                  'PROBE WAITING',
                  f'call D:\\RC.BAT {name}K',
                  'LOADFIX -F > NUL']
    return dos_lines(*lines)


def check_refusal(results, name, wanted_line, what):
    """The run ended before the mode switch: the marker echoed before it is still on the
    screen, the screen is still in text mode, the line follows the marker, and the
    keystroke put there before the run still waits (the shut-down would have taken it)."""
    results.expect_rc(name, 'RC1', what)
    results.expect_rc(name + 'K', 'RC1', f'{what}: the keystroke waiting before the run')
    mode, rows = results.screen(name)
    results.check(mode == 'MODE 03', f'{what}: video mode afterwards {mode}, wanted MODE 03')
    marker = f'MARK-{name}'.encode()
    if results.check(marker in rows, f'{what}: the screen was cleared (a mode switch?): {rows}'):
        after = [r for r in rows[rows.index(marker) + 1:] if r]
        results.check(after[:1] == [wanted_line.encode()],
                      f'{what}: the screen shows {after[:2]}, wanted [{wanted_line!r}]')
    out = results.read(name + '.OUT')
    results.check(out == b'', f'{what}: standard output got {len(out or b"")} bytes '
                  f'({(out or b"")[:24]!r}...), wanted nothing')


# --- The two sessions ---------------------------------------------------------

def run_program(args, program, work):
    image = IMAGES[program]
    expect = json.loads(subprocess.run([args.dosexpect, program], capture_output=True,
                                       check=True).stdout)
    exit_text = bytes.fromhex(expect['exitText'])
    if len(exit_text) != EXIT_TEXT_BYTES:
        raise Failure(f'the host exit text has {len(exit_text)} bytes, wanted {EXIT_TEXT_BYTES}')
    frames, dac = host_frames(args.facecap, program, work)
    judge = ShotJudge(frames)

    d = os.path.join(work, 'd')
    os.makedirs(d)
    shutil.copy(args.probe, os.path.join(d, 'PROBE.COM'))
    open(os.path.join(d, 'RC.BAT'), 'wb').write(RC_BAT)
    open(os.path.join(d, 'RUN.BAT'), 'wb').write(dos_lines(
        '@echo off',
        # The first LOADFIX -F also frees a few paragraphs DOSBox held from its start, so
        # the program's block after LOADFIX -N is measured after one round.
        'LOADFIX -1 > NUL',
        'LOADFIX -F > NUL',
        'LOADFIX -1 > NUL',
        'PROBE BLOCK > D:\\BLOCK.TXT',
        'LOADFIX -F > NUL',
        # A: the effect until the test's key, standard output into a file. Its blocks
        # come with junk from an earlier program, so only what the program writes counts.
        'PROBE FILL',
        f'C:\\{image} > D:\\A.OUT',
        'call D:\\RC.BAT A',
        'PROBE WAITING',
        'call D:\\RC.BAT AK',
        'PROBE SCREEN > D:\\A.SCR',
        # B: a keystroke already waiting at the start; standard output on the screen.
        'echo MARK-B',
        'PROBE KEY',
        f'C:\\{image}',
        'call D:\\RC.BAT B',
        'PROBE WAITING',
        'call D:\\RC.BAT BK',
        'PROBE SCREEN > D:\\B.SCR',
        # C: the memory cases, written once the size of a program's block is known.
        'call D:\\MEMORY.BAT',
        'echo done> D:\\DONE.TXT',
        'exit'))

    results = Results(d)
    shots = []
    with Dosbox(work, args.dos_dir, 'svga_s3', args.cycles, MAPPER) as box:
        box.find_window()
        block_after_1kb = int(open(box.wait_file('BLOCK.TXT', 60), 'rb').read().strip(), 16)
        cases = memory_cases(expect, block_after_1kb,
                             os.path.getsize(os.path.join(args.dos_dir, image)))
        open(os.path.join(d, 'MEMORY.BAT'), 'wb').write(memory_batch(image, cases))

        # Wait for the effect: the window takes the size of mode 13h. (DOSBox aborts
        # on a screenshot asked for while it changes modes, so none is asked before.)
        box.wait_window_size('320x200', 60, f'{image} never switched to 320 x 200')
        time.sleep(0.3)
        shot = box.screenshot(SCREENSHOT_KEY)
        # A shot can catch the screen while the back buffer is copied to it (a torn
        # picture), so several are taken; at least one must be a whole frame.
        for _ in range(16):
            if shot:
                width, height, palette, pixels = read_indexed_png(shot)
                frame, seen = judge.judge(pixels) if (width, height) == (320, 200) else (None, '')
                shots.append((os.path.basename(shot), (width, height), frame, seen,
                              bytes(v >> 2 for v in palette) == dac))
            if sum(s[2] is not None for s in shots) >= 2 and len(shots) >= 6:
                break
            box.check_running()
            time.sleep(0.15)
            shot = box.screenshot(SCREENSHOT_KEY)
        box.end_with_key('A.RC')
        box.wait_file('DONE.TXT', 120)

    # Every shot is accounted for; at least one is a whole frame of the host's cycle.
    for name, size, frame, seen, palette_ok in shots:
        print(f'  {name}: {seen}')
        results.check(size == (320, 200) and palette_ok,
                      f'{name}: {size} or its palette differs from the host DAC')
        results.check(not seen.startswith('WRONG'), f'{name} shows neither a frame nor a copy of one')
    # Close to the slowest speed that holds 70 frames a second, every refresh can
    # catch the transfer under way; a shot whose rows are each a row of frame k or
    # of frame k + 1 of the host's cycle shows those frames just as well.
    results.check(any(s[2] is not None or s[3].startswith('frame ') for s in shots),
                  f'none of {len(shots)} screenshots shows a frame of the host capture, whole or being copied')

    # A: ended by the key, the exit text in the file, nothing of it on the screen.
    results.expect_rc('A', 'RC0', 'run ended by a key')
    out = results.read('A.OUT')
    results.check(out == exit_text, f'A.OUT holds {len(out or b"")} bytes, not the '
                  f'{EXIT_TEXT_BYTES} of the exit text')
    # The host writes the same text in its own conventions: UTF-8, lines ending in LF.
    host_text = bytes.fromhex(expect['hostText'])
    results.check(out is not None and out.decode('cp437').replace('\r\n', '\n').encode() == host_text,
                  'A.OUT, read as code page 437 with CR LF line ends, is not the text the host writes')
    results.expect_rc('AK', 'RC0', 'the ending keystroke left in the BIOS buffer')
    mode, rows = results.screen('A')
    results.check(mode == 'MODE 03' and not any(rows),
                  f'after a redirected run the screen shows {mode} {[r for r in rows if r]}')

    # B: one frame, then the exit text at the top left of the cleared text screen.
    results.expect_rc('B', 'RC0', 'run with a keystroke waiting at the start')
    results.expect_rc('BK', 'RC0', 'the waiting keystroke left in the BIOS buffer')
    mode, rows = results.screen('B')
    wanted = exit_text_rows(exit_text)
    results.check(mode == 'MODE 03' and rows[:len(wanted)] == [r.rstrip(b' ') for r in wanted]
                  and not any(rows[len(wanted):]),
                  f'after a run with a key waiting the screen shows {mode} {rows}')

    # C: every request refused in turn, then just enough.
    thresholds = memory_thresholds(expect)
    for name, kb, predicted in cases:
        block = results.read(name + '.BLK')
        if not results.check(block is not None, f'{name}: no block size recorded'):
            continue
        block = int(block.strip(), 16)
        refused = outcome(block, thresholds)
        what = f'LOADFIX -{kb} ({block} paragraphs for the program)'
        print(f'  {what}: ' + ('all granted' if refused is None else f'request {refused} refused'))
        if not results.check(min(abs(block - t) for t in thresholds) >= MARGIN,
                             f'{what}: too near a threshold {thresholds} (predicted {predicted})'):
            continue
        if name == 'MENOUGH':
            results.check(refused is None, f'{what}: not enough for {thresholds[-1]}')
            results.expect_rc(name, 'RC0', what)
            results.expect_rc(name + 'K', 'RC0', f'{what}: keystroke left waiting')
            out = results.read(name + '.OUT')
            results.check(out == exit_text, f'{what}: standard output is not the exit text')
        else:
            wanted_request = (int(name[1:]) if name[1:].isdigit() else
                              0 if name == 'MROOM' else len(thresholds) - 1)
            results.check(refused == wanted_request,
                          f'{what}: refuses request {refused}, the case is for {wanted_request}')
            check_refusal(results, name, expect['refusals'][refused if refused is not None else 0],
                          what)
    return results.failures


def run_no_vga(args, work):
    d = os.path.join(work, 'd')
    os.makedirs(d)
    shutil.copy(args.probe, os.path.join(d, 'PROBE.COM'))
    open(os.path.join(d, 'RC.BAT'), 'wb').write(RC_BAT)
    lines = ['@echo off']
    for k, image in enumerate(IMAGES.values()):
        lines += ['cls', f'echo MARK-N{k}', 'PROBE KEY', f'C:\\{image} > D:\\N{k}.OUT',
                  f'call D:\\RC.BAT N{k}', f'PROBE SCREEN > D:\\N{k}.SCR', 'PROBE WAITING',
                  f'call D:\\RC.BAT N{k}K']
    lines += ['echo done> D:\\DONE.TXT', 'exit']
    open(os.path.join(d, 'RUN.BAT'), 'wb').write(dos_lines(*lines))
    with Dosbox(work, args.dos_dir, 'ega', args.cycles, MAPPER) as box:
        box.wait_file('DONE.TXT', 60)
    results = Results(d)
    for k, program in enumerate(IMAGES):
        expect = json.loads(subprocess.run([args.dosexpect, program], capture_output=True,
                                           check=True).stdout)
        check_refusal(results, f'N{k}', expect['noVga'], f'{IMAGES[program]} on an EGA')
    return results.failures


def run_moves(args, work):
    d = os.path.join(work, 'd')
    os.makedirs(d)
    shutil.copy(args.moves, os.path.join(d, 'MOVES.COM'))
    open(os.path.join(d, 'RUN.BAT'), 'wb').write(dos_lines(
        '@echo off', 'D:\\MOVES.COM > D:\\MOVES.TXT', 'echo done> D:\\DONE.TXT', 'exit'))
    with Dosbox(work, args.dos_dir, 'svga_s3', args.cycles, MAPPER) as box:
        box.wait_file('DONE.TXT', 60)
    said = Results(d).read('MOVES.TXT') or b''
    print(' ', said.decode('ascii', 'replace').strip())
    return [] if said == b'moves as promised\r\n' else [f'MOVES.COM said {said!r}']


def run_rows(args, work):
    d = os.path.join(work, 'd')
    os.makedirs(d)
    shutil.copy(args.rows, os.path.join(d, 'ROWS.COM'))
    subprocess.run([args.row_cases, d], check=True)
    open(os.path.join(d, 'RUN.BAT'), 'wb').write(dos_lines(
        '@echo off', 'D:\\ROWS.COM > D:\\ROWS.TXT', 'echo done> D:\\DONE.TXT', 'exit'))
    with Dosbox(work, args.dos_dir, 'svga_s3', args.cycles, MAPPER) as box:
        box.wait_file('DONE.TXT', 150)
    said = (Results(d).read('ROWS.TXT') or b'').decode('ascii', 'replace').strip()
    print(' ', said)
    return [] if said.startswith('rows as the walk: ') else [f'ROWS.COM said {said!r}']


def main():
    # A stop from outside (CTest's timeout, Ctrl+C) still ends DOSBox and Xvfb.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit('stopped'))
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--dos-dir', required=True, help='the folder with the .COM programs')
    parser.add_argument('--probe', required=True, help='PROBE.COM')
    parser.add_argument('--facecap', required=True)
    parser.add_argument('--dosexpect', required=True)
    parser.add_argument('--moves', required=True, help='MOVES.COM')
    parser.add_argument('--rows', required=True, help='ROWS.COM')
    parser.add_argument('--row-cases', required=True, help='dosrowcases, which writes its triangles')
    parser.add_argument('--work', required=True, help='emptied, then filled with the session')
    parser.add_argument('--cycles', type=int, default=150000,
                        help='emulated instructions per millisecond (fewer: more torn shots)')
    parser.add_argument('what', choices=['run', 'no-vga', 'moves', 'rows'])
    parser.add_argument('program', nargs='?', choices=sorted(IMAGES))
    args = parser.parse_args()
    if args.what == 'run' and not args.program:
        parser.error('run needs a program')
    for name in ('dos_dir', 'probe', 'facecap', 'dosexpect', 'moves', 'rows', 'row_cases', 'work'):
        setattr(args, name, os.path.abspath(getattr(args, name)))  # DOSBox runs in the work folder
    for tool in ('dosbox', 'Xvfb', 'xdotool'):
        if not shutil.which(tool):
            print(f'FAIL: {tool} is not installed (scripts/setup.sh installs it)')
            return 1
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    try:
        if args.what == 'run':
            failures = run_program(args, args.program, args.work)
        elif args.what == 'moves':
            failures = run_moves(args, args.work)
        elif args.what == 'rows':
            failures = run_rows(args, args.work)
        else:
            failures = run_no_vga(args, args.work)
    except (Failure, subprocess.CalledProcessError) as e:
        failures = [str(e)]
    for failure in failures:
        print('FAIL:', failure)
    print('the session is in', args.work)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
