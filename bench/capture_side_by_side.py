#!/usr/bin/env python3
"""The capture's GIF side by side with ffmpeg's.

For each program, times `facecap PROGRAM --gif` over one cycle of 360 frames
(it keeps every second frame, 35 per second) and, where ffmpeg is installed,
ffmpeg making a GIF with its palette filters (palettegen, paletteuse) from
`facecap PROGRAM --rgb -`: once from the same 180 frames, once from all 360.
Each time is the best of --runs runs and includes running the effect. Every
GIF is then decoded again (by ffmpeg) and compared with the captured frames.

    bench/capture_side_by_side.py [--facecap build/tools/facecap/facecap]
                                  [--runs 3] [--keep DIR] [PROGRAM ...]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 320, 200
FRAME_BYTES = WIDTH * HEIGHT * 3
CYCLE = 360
PALETTE = "split[a][b];[a]palettegen[p];[b][p]paletteuse"


def best_time(command, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def decoded_frames(gif):
    """The GIF's frames as a viewer shows them, as RGB24, one per stored image."""
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", gif, "-fps_mode", "passthrough",
         "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
        check=True, stdout=subprocess.PIPE).stdout
    return [raw[i:i + FRAME_BYTES] for i in range(0, len(raw), FRAME_BYTES)]


def exactness(gif, expected, have_ffmpeg):
    if not have_ffmpeg:
        return "not checked"
    got = decoded_frames(gif)
    if len(got) != len(expected):
        return f"{len(got)} frames, not {len(expected)}"
    wrong = sum(1 for a, b in zip(got, expected) if a != b)
    return "exact" if wrong == 0 else f"{wrong} frames differ"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("programs", nargs="*", default=["envface", "litface", "depthface"])
    parser.add_argument("--facecap", default="build/tools/facecap/facecap")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep", help="directory to leave the GIFs in")
    args = parser.parse_args()
    facecap = os.path.abspath(args.facecap)
    if not os.access(facecap, os.X_OK):
        sys.exit(f"capture_side_by_side: no facecap at {facecap} (build first, or give --facecap)")
    have_ffmpeg = shutil.which("ffmpeg") is not None
    out = args.keep or tempfile.mkdtemp(prefix="mask13_gifs_")
    os.makedirs(out, exist_ok=True)

    source = (f"-f rawvideo -pixel_format rgb24 -video_size {WIDTH}x{HEIGHT} "
              f"-framerate 70 -i -")
    rows = []
    for program in args.programs:
        raw = os.path.join(out, f"{program}.rgb")
        subprocess.run([facecap, program, "--rgb", raw], check=True)
        with open(raw, "rb") as f:
            captured = f.read()
        os.remove(raw)
        frames = [captured[i:i + FRAME_BYTES] for i in range(0, len(captured), FRAME_BYTES)]
        kept = frames[::2]

        makers = [("facecap --gif", f"{program}.gif", len(kept),
                   f"'{facecap}' {program} --gif '{{gif}}'", kept)]
        if have_ffmpeg:
            makers.append(("ffmpeg, the same frames", f"{program}_ffmpeg.gif", len(kept),
                           f"'{facecap}' {program} --rgb - | ffmpeg -v error -y {source} "
                           f"-vf \"select='not(mod(n\\,2))',setpts=N/35/TB,{PALETTE}\" '{{gif}}'",
                           kept))
            makers.append(("ffmpeg, all frames", f"{program}_ffmpeg_all.gif", len(frames),
                           f"'{facecap}' {program} --rgb - | ffmpeg -v error -y {source} "
                           f"-vf \"{PALETTE}\" '{{gif}}'", frames))
        for maker, name, count, command, expected in makers:
            gif = os.path.join(out, name)
            seconds = best_time(command.format(gif=gif), args.runs)
            rows.append((program, maker, count, seconds, os.path.getsize(gif),
                         exactness(gif, expected, have_ffmpeg)))

    print(f"{'program':<10} {'made by':<24} {'frames':>6} {'seconds':>8} {'bytes':>9}  decoded")
    for program, maker, count, seconds, size, exact in rows:
        print(f"{program:<10} {maker:<24} {count:>6} {seconds:>8.3f} {size:>9}  {exact}")
    if have_ffmpeg:
        print()
        for program in args.programs:
            ours, same, every = [r for r in rows if r[0] == program]
            print(f"{program}: size {ours[4] / same[4]:.2f} of ffmpeg's from the same frames, "
                  f"{ours[4] / every[4]:.2f} of ffmpeg's from all frames; "
                  f"time {ours[3] / same[3]:.2f} and {ours[3] / every[3]:.2f} of ffmpeg's")
    else:
        print("\nffmpeg is not installed: only facecap's GIF was made")
    if not args.keep:
        shutil.rmtree(out)


if __name__ == "__main__":
    main()
