#!/usr/bin/env python3
"""Where the DOS row loops spend a frame: rows and pixels of each program's faces.

  dos_rows.py [--build build]

Reads the faces of one cycle of each program that dosrowcases writes (the
triangles ROWS.COM draws, tests/dos/row_cases.cpp) and walks them by the rules
of the DOS build's row loops (engine/triangle_walk.h, RowsPart): the corners
sorted, each part from the side that lies left in its first row. For the
frame whose rows cost the most instructions in the row loops it prints

  rows PROGRAM FRAME ROWS FAR EMPTY PIXELS TURNS INSTRUCTIONS

ROWS the rows walked, FAR those drawn from the far side, EMPTY those with
nothing to draw, PIXELS the pixels written, TURNS the texel loop's turns of 32
(0 for the shaded programs), and INSTRUCTIONS what the row loops execute for
them by the counts below, taken from the assembly. With the DrawFaces figure
of dos_speed.py --steps it gives what a face's set-up costs besides its rows.
Not part of the tests.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

FACES = 91
# Instructions of each path of the row loops: a row from the near side, from
# the far side, an empty row, a pixel, a turn of the texel loop.
COSTS = {
    'shaded': {'near': 26, 'far': 32, 'empty': 12, 'pixel': 2, 'turn': 0},
    'textured': {'near': 30, 'far': 39, 'empty': 13, 'pixel': 4, 'turn': 2},
}
SETS = {2: 'litface', 3: 'depthface', 4: 'envface'}


def div(n, d):
    """Division rounded toward zero, as idiv does it."""
    q = abs(n) // abs(d)
    return q if (n < 0) == (d < 0) else -q


def walk(x, y, exchange_equal):
    """(near rows, far rows, empty rows, pixels, turns) of one face inside the limits."""
    c = [(y[i] & 0xFFFF, (x[i] & 0xFFFF) * 256) for i in range(3)]
    for a, b in ((0, 1), (1, 2), (0, 1)):
        if c[a][0] > c[b][0] or (exchange_equal and c[a][0] == c[b][0]):
            c[a], c[b] = c[b], c[a]
    step = lambda f, t: 0 if t[0] == f[0] else div(t[1] - f[1], t[0] - f[0])
    middle, bottom = min(c[1][0], 200), min(c[2][0], 200)
    upper = middle - c[0][0]
    lower = bottom - (middle if upper > 0 else c[0][0])
    counts = [0, 0, 0, 0, 0]

    def part(rows, short, short_step, long, long_step):
        gap, gap_step = long - short, long_step - short_step
        if gap + gap_step < 0:  # the long side lies left: the near side
            gap, gap_step = 255 - gap, -gap_step
        for _ in range(rows):
            gap += gap_step
            n = gap >> 8
            if n == 0:
                counts[2] += 1
                continue
            count = abs(n) + 2
            counts[0 if n > 0 else 1] += 1
            counts[3] += count
            counts[4] += (count + 31) // 32

    step02 = step(c[0], c[2])
    if upper > 0:
        part(upper, c[0][1], step(c[0], c[1]), c[0][1], step02)
    if lower > 0:
        part(lower, c[1][1], step(c[1], c[2]), c[0][1] + max(upper, 0) * step02, step02)
    return counts


def frames(path, attributes, kind):
    """{(program, frame): [near, far, empty, pixels, turns]} over the cycles in the file."""
    data = open(path, 'rb').read()
    size = 4 * (7 + attributes)
    out = {}
    for at in range(0, len(data), size):
        words = struct.unpack(f'<{7 + attributes}i', data[at:at + size])
        tag = words[0]
        if tag >> 24 not in SETS:
            continue
        key = (SETS[tag >> 24], (tag & 0xFFFFFF) // FACES)
        x, y = words[1:7:2], words[2:7:2]
        if any(not 1 <= v & 0xFFFF <= 318 for v in x):
            print(f'dos_rows.py: {key[0]} frame {key[1]}: a face outside the raster limits, '
                  'walked by the portable walk, is not counted', file=sys.stderr)
            continue
        counts = walk(x, y, kind == 'shaded')
        total = out.setdefault(key, [0] * 5)
        for i, v in enumerate(counts):
            total[i] += v
    return out


def cost(kind, c):
    k = COSTS[kind]
    return (c[0] * k['near'] + c[1] * k['far'] + c[2] * k['empty'] + c[3] * k['pixel'] +
            c[4] * k['turn'])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--build', default='build', help='the CMake build folder (default build)')
    args = parser.parse_args()
    tool = os.path.join(args.build, 'tests', 'dos', 'dosrowcases')
    if not os.path.exists(tool):
        sys.exit(f'dos_rows.py: {tool} is not built (the DOS build with its tests)')
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([tool, d], check=True)
        for name, attributes, kind in (('SHADED.TRI', 3, 'shaded'), ('TEXTURED.TRI', 6, 'textured')):
            found = frames(os.path.join(d, name), attributes, kind)
            for program in sorted({p for p, _ in found}):
                frame, c = max(((f, c) for (p, f), c in found.items() if p == program),
                               key=lambda fc: cost(kind, fc[1]))
                turns = c[4] if kind == 'textured' else 0
                print(f'rows {program} {frame} {c[0] + c[1] + c[2]} {c[1]} {c[2]} {c[3]} {turns} '
                      f'{cost(kind, c)}')


if __name__ == '__main__':
    main()
