#!/usr/bin/env python3
"""What a desktop program costs while it runs: CPU, memory, frames shown.

Each program runs alone on a private Xvfb, at its first window (960 x 720 on a
1280 x 1024 screen) and fullscreen on a 1920 x 1080 screen (Alt+Enter, then the
window made to cover the screen, as a window manager does on that request;
the Xvfb has none). With --hack, each runs as a screensaver hack instead,
with --root on an Xvfb whose screen is the window's size (960 x 720, or
1920 x 1080), so that it draws as many pixels as the window does. After
--warmup seconds, the script reads for --seconds:

- CPU: user + system time of the program (all its threads) and of the X
  server, from /proc/PID/stat, in % of one core;
- memory: the program's resident set (VmRSS) at the end;
- frames shown: the program's presents (SDL_RenderPresent,
  SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects) a second, counted
  by build/bench/present_counter.so loaded with LD_PRELOAD.

    bench/desktop_cpu.py [--bin build/bin] [--counter build/bench/present_counter.so]
                         [--seconds 20] [--warmup 3] [--size window|fullscreen]
                         [--cpus 0-3] [--env NAME=VALUE ...] [--arg ARG ...] [--hack] [PROGRAM ...]

--arg passes an option to each program, such as --arg=--crt for the VGA
monitor look.

The program is pinned to --cpus (four by default, as a small machine has;
Mesa's llvmpipe spreads over all it may use).

With --wine, the Windows programs (NAME.exe in --bin, such as
build/windows/bin) run under that wine, in a wine prefix of the script's own
made before the first; fullscreen is F11, the programs' own. The program's
CPU is then its process and the wineserver's together, which carries its
window's messages; frames shown are not counted (the counter hooks SDL).

    bench/desktop_cpu.py --wine /usr/lib/wine/wine64 --bin build/windows/bin litface
"""
import argparse
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

SIZES = {
    # name: (screen, expected window)
    "window": ((1280, 1024), (960, 720)),
    "fullscreen": ((1920, 1080), (1920, 1080)),
}


def ticks(pid):
    """User + system clock ticks of a process, all its threads."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # fields 14 and 15 of the whole line


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def parse_cpus(text):
    """"0-3,6" as a set of CPU numbers; "" as none (no pinning)."""
    cpus = set()
    for part in filter(None, text.split(",")):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=20)


def start_xvfb(width, height):
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
         "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.endswith(b"\n"):
        server.kill()
        sys.exit("desktop_cpu.py: Xvfb did not start")
    return server, ":" + number.decode().strip()


def find_window(display, name, program):
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline and program.poll() is None:
        found = xdotool(display, "search", "--onlyvisible", "--name", f"^{name}$").stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def geometry(display, window):
    out = xdotool(display, "getwindowgeometry", "--shell", window).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))


def wineserver_of(prefix):
    """The pid of the wineserver that serves `prefix`, or None."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().split(b"\0")[0]
            if not command.endswith(b"wineserver") and not command.endswith(b"wineserver64"):
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if f"WINEPREFIX={prefix}".encode() in f.read().split(b"\0"):
                    return int(entry)
        except OSError:
            continue
    return None


def measure(args, name, size):
    (screen_w, screen_h), expected = SIZES[size]
    if args.hack:
        screen_w, screen_h = expected
    server, display = start_xvfb(screen_w, screen_h)
    with tempfile.TemporaryDirectory() as work:
        count_path = os.path.join(work, "presents")
        if args.wine:
            env = dict(os.environ, DISPLAY=display, WINEPREFIX=args.prefix, WINEDEBUG="-all")
            command = [args.wine, os.path.join(args.bin, name + ".exe")] + args.arg
        else:
            env = dict(os.environ, DISPLAY=display, LD_PRELOAD=os.path.abspath(args.counter),
                       MASK13_PRESENT_COUNTER=count_path)
            command = [os.path.join(args.bin, name)] + (["--root"] if args.hack else []) + args.arg
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("XSCREENSAVER_WINDOW", None)
        env.update(setting.split("=", 1) for setting in args.env)
        cpus = parse_cpus(args.cpus)
        program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE,
                                   preexec_fn=(lambda: os.sched_setaffinity(0, cpus)) if cpus else None)
        try:
            window = "root" if args.hack else find_window(display, name, program)
            if not window:
                sys.exit(f"desktop_cpu.py: {name} showed no window: {program.stderr.read().decode().strip()}")
            if size == "fullscreen" and not args.hack:
                xdotool(display, "windowfocus", "--sync", window)
                if args.wine:
                    xdotool(display, "key", "F11")
                else:
                    xdotool(display, "key", "alt+Return")
                    xdotool(display, "windowmove", "--sync", window, "0", "0")
                    xdotool(display, "windowsize", "--sync", window, str(screen_w), str(screen_h))
            time.sleep(args.warmup)
            helper = wineserver_of(args.prefix) if args.wine else None

            def sample():
                presents = 0
                if not args.wine:
                    with open(count_path, "rb") as f:
                        presents = struct.unpack("<Q", f.read(8).ljust(8, b"\0"))[0]
                own = ticks(program.pid) + (ticks(helper) if helper else 0)
                return time.monotonic(), own, ticks(server.pid), presents

            t0, p0, x0, n0 = sample()
            time.sleep(args.seconds)
            t1, p1, x1, n1 = sample()
            if args.hack:
                out = xdotool(display, "getdisplaygeometry").stdout.split()
                shown = (int(out[0]), int(out[1])) if len(out) == 2 else (0, 0)
            else:
                shown = geometry(display, window)
            memory = resident_mb(program.pid)
            if program.poll() is not None:
                sys.exit(f"desktop_cpu.py: {name} ended during the measurement")
        finally:
            if program.poll() is None:
                program.send_signal(signal.SIGTERM)
                try:
                    program.wait(10)
                except subprocess.TimeoutExpired:
                    program.kill()
                    program.wait()
            if args.wine:
                # wine's desktop process keeps the screen it was started on:
                # the next measurement's screen gets a wineserver of its own.
                subprocess.run([args.wineserver, "-k"], env=env, timeout=60)
                subprocess.run([args.wineserver, "-w"], env=env, timeout=60)
            server.terminate()
            server.wait()
    hz = os.sysconf("SC_CLK_TCK")
    seconds = t1 - t0
    program_cpu = 100 * (p1 - p0) / hz / seconds
    server_cpu = 100 * (x1 - x0) / hz / seconds
    note = "" if shown == expected else f" (window {shown[0]} x {shown[1]}, not {expected[0]} x {expected[1]})"
    way = ("hack --root" if args.hack else size) + "".join(" " + a for a in args.arg)
    frames = "-" if args.wine else f"{(n1 - n0) / seconds:.1f}"
    return (f"| {name} | {way} {shown[0]} x {shown[1]}{note} | {program_cpu:.1f} % | {server_cpu:.1f} % | "
            f"{program_cpu + server_cpu:.1f} % | {memory:.0f} MB | {frames} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("programs", nargs="*", default=["envface", "litface", "depthface"])
    parser.add_argument("--bin", default="build/bin")
    parser.add_argument("--counter", default="build/bench/present_counter.so")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--warmup", type=float, default=3)
    parser.add_argument("--size", choices=list(SIZES), action="append")
    parser.add_argument("--cpus", default="0-3", help='CPUs the program may run on ("" for all)')
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="set for the program, e.g. SDL_FRAMEBUFFER_ACCELERATION=1")
    parser.add_argument("--arg", action="append", default=[], metavar="ARG",
                        help="an option for each program, e.g. --arg=--crt")
    parser.add_argument("--hack", action="store_true",
                        help="run each program as a screensaver hack, with --root, on a screen of the window's size")
    parser.add_argument("--wine", help="run NAME.exe from --bin under this wine (such as /usr/lib/wine/wine64)")
    args = parser.parse_args()
    if args.wine:
        made = tempfile.TemporaryDirectory(prefix="mask13-wine-")
        args.prefix = os.path.join(made.name, "prefix")
        # The prefix is made once, ahead of the measurements, without a display.
        quiet = dict(os.environ, WINEPREFIX=args.prefix, WINEDEBUG="-all")
        quiet.pop("DISPLAY", None)
        subprocess.run([args.wine, "wineboot", "-i"], env=quiet, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        server = os.path.join(os.path.dirname(args.wine), "wineserver")
        args.wineserver = server if os.path.exists(server) else "wineserver"
        subprocess.run([args.wineserver, "-w"], env=quiet, timeout=300)
    elif not os.path.exists(args.counter):
        sys.exit(f"desktop_cpu.py: no {args.counter}: build the default preset first")
    print("| program | window | program CPU | X server CPU | together | memory | frames shown/s |")
    print("|---|---|---|---|---|---|---|")
    for size in args.size or list(SIZES):
        for name in args.programs:
            print(measure(args, name, size), flush=True)
    if args.wine:
        made.cleanup()


if __name__ == "__main__":
    main()
