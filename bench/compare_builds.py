#!/usr/bin/env python3
"""Two builds of mask13_bench side by side: interleaved runs, each pinned to one
CPU, and the smallest time per benchmark of all rounds, per frame.

  bench/compare_builds.py OLD/bench/mask13_bench NEW/bench/mask13_bench [--rounds 4]
      [--filter '(frame$|DrawFaces)'] [--cpu 13]

Prints one line a benchmark: the old time, the new one (microseconds a frame)
and new / old. On a busy machine the minimum of interleaved runs is what two
builds can fairly be compared by.
"""
import argparse
import collections
import json
import os
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--filter", default="(frame$|DrawFaces)")
    parser.add_argument("--cpu", default="0")
    args = parser.parse_args()
    best = collections.defaultdict(dict)
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "run.json")
        for _ in range(args.rounds):
            for binary in (args.old, args.new):
                subprocess.run(["taskset", "-c", args.cpu, binary, "--benchmark_filter=" + args.filter,
                                "--benchmark_repetitions=3", "--benchmark_out=" + out,
                                "--benchmark_out_format=json"], check=True, capture_output=True)
                with open(out) as f:
                    for bm in json.load(f)["benchmarks"]:
                        if bm.get("run_type") == "aggregate":
                            continue
                        name = bm["name"].split("/iterations")[0]
                        # A step's own time is its manual (real) time; a frame's is its CPU time.
                        # Both are for the 360 frames of one cycle.
                        t = (bm["real_time"] if "/step/" in name else bm["cpu_time"]) / 360
                        best[name][binary] = min(best[name].get(binary, float("inf")), t)
    for name, times in best.items():
        if args.old in times and args.new in times:
            old, new = times[args.old], times[args.new]
            print(f"{name:45s} {old:9.2f} {new:9.2f}  {new / old:5.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
