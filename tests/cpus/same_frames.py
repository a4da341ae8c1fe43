#!/usr/bin/env python3
"""Holds framestream's output on another CPU to this build's, by hash.

Usage: same_frames.py CPU GOLDEN_DIR -- REFERENCE... -- OTHER...
Runs both commands; each frame's screen and palette, each program's exit
status, video mode, standard output and standard error are hashed (SHA-256)
and compared. Each screen is also held to the recorded cycle in GOLDEN_DIR
(PROGRAM.sha256, "k <hash>" a line). The first difference is named; exit
status 1 for a difference, 2 for a stream that cannot be read.
"""
import hashlib
import subprocess
import sys

FRAME_BYTES = 64000
DAC_BYTES = 768


class Unreadable(Exception):
    pass


def line(stream, what):
    text = stream.readline()
    if not text.endswith(b"\n"):
        raise Unreadable(f"the stream ends where {what} should be")
    return text[:-1].decode("ascii", "replace").split(" ")


def exactly(stream, size, what):
    data = stream.read(size)
    if len(data) != size:
        raise Unreadable(f"the stream ends inside {what}")
    return data


def digest(data):
    return hashlib.sha256(data).hexdigest()


def read_runs(command):
    """[(program, [(screen hash, palette hash)...], {what: hash})] and the command's status."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE)
    runs = []
    try:
        stream = process.stdout
        while True:
            head = stream.readline()
            if not head:
                break
            fields = head[:-1].decode("ascii", "replace").split(" ")
            if not head.endswith(b"\n") or len(fields) != 2 or not fields[1].isdigit():
                raise Unreadable(f"no program's heading where one should be: {head[:40]!r}")
            name, count = fields[0], int(fields[1])
            frames = []
            for k in range(count):
                screen = exactly(stream, FRAME_BYTES, f"{name}'s frame {k}")
                dac = exactly(stream, DAC_BYTES, f"{name}'s palette at frame {k}")
                frames.append((digest(screen), digest(dac)))
            end = {}
            fields = line(stream, f"{name}'s exit status")
            if len(fields) != 4 or fields[0] != "status" or fields[2] != "mode":
                raise Unreadable(f"{name}: no 'status S mode M' line after the frames")
            end["exit status"], end["video mode at the end"] = fields[1], fields[3]
            for label, what in (("out", "standard output (the exit text)"), ("err", "standard error")):
                fields = line(stream, f"{name}'s {what}")
                if len(fields) != 2 or fields[0] != label or not fields[1].isdigit():
                    raise Unreadable(f"{name}: no '{label} N' line")
                end[what] = digest(exactly(stream, int(fields[1]), f"{name}'s {what}"))
            runs.append((name, frames, end))
    finally:
        process.stdout.close()
        status = process.wait()
    return runs, status


def main():
    args = sys.argv[1:]
    if len(args) < 6 or args[2] != "--" or "--" not in args[3:]:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    cpu, golden_dir = args[0], args[1]
    split = args.index("--", 3)
    reference_command, other_command = args[3:split], args[split + 1:]
    try:
        reference, reference_status = read_runs(reference_command)
        other, other_status = read_runs(other_command)
    except (Unreadable, OSError) as error:
        print(f"{cpu}: {error}", file=sys.stderr)
        return 2
    problems = []
    for who, status in (("this build's run", reference_status), (f"the {cpu} run", other_status)):
        if status != 0:
            problems.append(f"{who} ended with status {status}")
    if [r[0] for r in reference] != [r[0] for r in other]:
        problems.append(f"the programs differ: {[r[0] for r in reference]} here, {[r[0] for r in other]} on {cpu}")
    for (name, frames, end), (_, other_frames, other_end) in zip(reference, other):
        with open(f"{golden_dir}/{name}.sha256") as f:
            golden = [row.split()[1] for row in f if row.strip()]
        if len(frames) != len(golden) or len(other_frames) != len(golden):
            problems.append(f"{name}: {len(golden)} frames recorded, {len(frames)} here, {len(other_frames)} on {cpu}")
        for k, ((screen, dac), (other_screen, other_dac), recorded) in enumerate(zip(frames, other_frames, golden)):
            if screen != recorded:
                problems.append(f"{name} frame {k}: this build's screen is not the recorded one")
            if other_screen != screen:
                problems.append(f"{name} frame {k}: the screen differs on {cpu}")
            if other_dac != dac:
                problems.append(f"{name} frame {k}: the palette differs on {cpu}")
            if problems:
                break  # the first frame that differs; the rest follow from it
        for what in end:
            if other_end[what] != end[what]:
                problems.append(f"{name}: the {what} differs on {cpu}")
    if problems:
        for problem in problems:
            print(f"FAILED: {problem}", file=sys.stderr)
        return 1
    frames = sum(len(r[1]) for r in other)
    print(f"{cpu}: {frames} frames of {', '.join(r[0] for r in other)} and their ends equal this build's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
