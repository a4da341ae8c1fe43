#!/usr/bin/python3
"""The web page live in headless Chromium: its frame rate and what it costs.

  bench/web_measure.py [--site build/site] [--program litface] [--seconds 10] [--size 1600x1200]

Serves the site on 127.0.0.1, opens the program live in a viewport of that size and,
over the same seconds, counts the frames the page runs and reads from /proc
the processor time of each Chromium process (the renderer, which runs the
page and its module; the GPU process, which composites; the browser). Run it
on an otherwise idle machine. Debian's chromium, chromium-driver and
python3-selenium, from /usr/bin/python3.
"""
import argparse
import os
import re
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'platform', 'web'))
import serve  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

TICKS = os.sysconf('SC_CLK_TCK')


def descendants(pid):
    """Every process below pid: {pid: its --type (or 'browser')}."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                parent = int(open(f'/proc/{entry}/stat').read().rsplit(')', 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except OSError:
                pass
    found, todo = {}, [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            try:
                args = open(f'/proc/{child}/cmdline', 'rb').read().split(b'\0')
            except OSError:
                continue
            # Zygote children write their whole command line as one string.
            kind = re.search(rb'--type=(\S+)', b' '.join(args))
            kind = kind.group(1).decode() if kind else 'browser'
            if b'chromium' in args[0]:
                found[child] = kind
            todo.append(child)
    return found


def cpu_seconds(pid):
    fields = open(f'/proc/{pid}/stat').read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--site', default='build/site')
    parser.add_argument('--program', default='litface', choices=('envface', 'litface', 'depthface'))
    parser.add_argument('--seconds', type=float, default=10)
    parser.add_argument('--size', default='1600x1200', help='the viewport, WIDTHxHEIGHT')
    args = parser.parse_args()
    size = re.fullmatch(r'([1-9][0-9]{0,4})x([1-9][0-9]{0,4})', args.size)
    if not size:
        parser.error(f'--size {args.size}: not WIDTHxHEIGHT')
    width, height = int(size.group(1)), int(size.group(2))
    if not os.path.exists(os.path.join(args.site, 'mask13.wasm')):
        parser.error(f'{args.site}: no mask13.wasm there; build the site first')

    server = serve.make_server(args.site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ('--headless=new', '--hide-scrollbars', '--force-color-profile=srgb', '--no-first-run',
                 '--disable-extensions', '--mute-audio') + (('--no-sandbox',) if os.geteuid() == 0 else ()):
        options.add_argument(flag)
    service = Service('/usr/bin/chromedriver')
    driver = webdriver.Chrome(service=service, options=options)
    try:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
        driver.get(f'http://127.0.0.1:{server.server_port}/?program={args.program}')
        while driver.execute_script('return window.mask13 && mask13.state') != 'running':
            time.sleep(0.05)
        time.sleep(1)
        processes = descendants(service.process.pid)
        sample = 'return [mask13.frames, performance.now()]'
        before = {pid: cpu_seconds(pid) for pid in processes}
        f0, t0 = driver.execute_script(sample)
        wall = time.monotonic()
        time.sleep(args.seconds)
        f1, t1 = driver.execute_script(sample)
        wall = time.monotonic() - wall
        after = {pid: cpu_seconds(pid) for pid in processes if os.path.exists(f'/proc/{pid}')}
    finally:
        driver.quit()
        server.shutdown()

    print(f'{args.program}, {args.seconds:g} s live at {width} x {height}: {f1 - f0} frames, '
          f'{(f1 - f0) * 1000 / (t1 - t0):.3f} a second (70.086 due)')
    by_kind = {}
    for pid, kind in processes.items():
        if pid in after:
            by_kind.setdefault(kind, []).append(100 * (after[pid] - before[pid]) / wall)
    for kind, shares in sorted(by_kind.items()):
        print(f'  {kind:<10} {max(shares):5.1f} % of one core' +
              (f' (busiest of {len(shares)}; all {sum(shares):.1f} %)' if len(shares) > 1 else ''))
    print(f'  all        {sum(sum(s) for s in by_kind.values()):5.1f} %')


if __name__ == '__main__':
    main()
