#!/usr/bin/python3
"""What the web page costs while it runs: CPU, memory, frames run and shown.

Debian's Chromium, headless (canvas, compositing and rasterisation all in
software), driven by Debian's python3-selenium, one browser for each size,
its viewport set exactly with the DevTools protocol's device metrics. The
site is served on 127.0.0.1. For each size, about:blank is measured first,
then each page in turn, the same way: --warmup seconds after it is up, then
--seconds of:

- CPU: user + system time of every process of the browser, from
  /proc/PID/stat, in % of one core, with about:blank's taken off; the
  renderer and the GPU process on their own (not less about:blank);
- frames run a second (mask13.frames) and pictures handed to the canvas a
  second (mask13.shown), as the page last heard them from the effect's
  worker, which tells it with every fourth picture: within 0.2 a second over
  20 s;
- memory: the proportional set size (Pss) of all the browser's processes
  together, at the end.

    bench/web_cpu.py [--site build/site] [--seconds 20] [--warmup 3]
                     [--size 960x720 --size 1920x1080 --size 1440x900@2 ...]
                     [PAGE ...]

A PAGE is a program (envface, litface, depthface), or one with +crt
(litface+crt: the page with &crt, the VGA monitor's look), "still" (litface's frame
90, as &frame=90 shows it), "text" (litface ended by a key: the text
screen) or "floor": no effect at all, only a worker's canvas as large as
the picture, one device pixel to each of its pixels, of which 8 x 8 pixels
change at each of the worker's animation callbacks: what the browser
spends on a picture that moves however little is drawn on it. Measured
beside the programs, it tells how fast the machine was at the time. (The
page itself can come in under it, where its canvases are smaller than
the picture.) By
default the three programs and the floor, at the three sizes above. Run it
on an otherwise quiet machine.
"""
import argparse
import os
import re
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'platform', 'web'))
import serve  # noqa: E402  (the page's own server)

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
except ImportError as e:
    sys.exit(f'web_cpu.py: selenium is missing ({e}); run it with /usr/bin/python3 after scripts/setup.sh')

TICKS = os.sysconf('SC_CLK_TCK')
PROGRAMS = ('envface', 'litface', 'depthface')
PAGES = PROGRAMS + ('still', 'text', 'floor')
SIZES = ('960x720', '1920x1080', '1440x900@2')


def processes(root):
    """Every process below root: {pid: its --type, or 'browser'}."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                parent = int(open(f'/proc/{entry}/stat').read().rsplit(')', 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = {}, [root]
    while todo:
        for child in children.get(todo.pop(), []):
            try:
                args = open(f'/proc/{child}/cmdline', 'rb').read().replace(b'\0', b' ')
            except OSError:
                continue
            kind = re.search(rb'--type=(\S+)', args)  # zygote children write one string
            found[child] = kind.group(1).decode() if kind else 'browser'
            todo.append(child)
    return found


def cpu_seconds(pid):
    try:
        fields = open(f'/proc/{pid}/stat').read().rsplit(')', 1)[1].split()
    except OSError:
        return None  # ended since it was listed
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def pss_mb(pid):
    try:
        for line in open(f'/proc/{pid}/smaps_rollup'):
            if line.startswith('Pss:'):
                return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


class Browser:
    def __init__(self, width, height, ratio):
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for flag in ('--headless=new', '--hide-scrollbars', '--force-color-profile=srgb', '--no-first-run',
                     '--disable-extensions', '--mute-audio', f'--window-size={width},{height}'):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')  # Chromium's sandbox refuses to run as root
        self.service = Service('/usr/bin/chromedriver')
        self.driver = webdriver.Chrome(service=self.service, options=options)
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    {'width': width, 'height': height, 'deviceScaleFactor': ratio,
                                     'mobile': False})

    def close(self):
        self.driver.quit()

    def js(self, script):
        return self.driver.execute_script(script)

    def measure(self, args, counted):
        """CPU by process kind and in all, frames and pictures a second, memory, over --seconds."""
        time.sleep(args.warmup)
        found = processes(self.service.process.pid)
        before = {pid: cpu_seconds(pid) for pid in found}
        c0 = self.js(counted) if counted else (0, 0, 0)
        t0 = time.monotonic()
        time.sleep(args.seconds)
        c1 = self.js(counted) if counted else (0, 0, 0)
        wall = time.monotonic() - t0
        after = {pid: cpu_seconds(pid) for pid in found}
        share = {}
        for pid, kind in found.items():
            if before[pid] is not None and after[pid] is not None:
                share[kind] = share.get(kind, 0) + 100 * (after[pid] - before[pid]) / wall
        page_seconds = (c1[2] - c0[2]) / 1000 or 1
        return {'all': sum(share.values()), 'renderer': share.get('renderer', 0),
                'gpu': share.get('gpu-process', 0), 'frames': (c1[0] - c0[0]) / page_seconds,
                'shown': (c1[1] - c0[1]) / page_seconds, 'memory': sum(pss_mb(pid) for pid in found)}


# The floor: the page's own layout (the 4:3 area, centred, in device
# pixels), then a worker that hands 8 x 8 pixels to its canvas at each
# animation callback and counts them in mask13.shown, until the page goes.
FLOOR = '''
const r = devicePixelRatio, W = Math.round(innerWidth * r), H = Math.round(innerHeight * r);
const w = W * 3 <= H * 4 ? W : Math.round(H * 4 / 3), h = W * 3 <= H * 4 ? Math.round(W * 3 / 4) : H;
document.body.style.cssText = 'margin:0;background:#000;overflow:hidden';
const canvas = document.createElement('canvas');
canvas.style.cssText = `position:absolute;left:${(W - w) / 2 / r}px;top:${(H - h) / 2 / r}px;` +
  `width:${w / r}px;height:${h / r}px`;
document.body.append(canvas);
const screen = canvas.transferControlToOffscreen();
const effect = new Worker(URL.createObjectURL(new Blob([`
  onmessage = ({data: [canvas, w, h]}) => {
    const context = canvas.getContext('2d', {alpha: false}), image = new ImageData(8, 8);
    canvas.width = w;
    canvas.height = h;
    let shown = 0;
    const tick = () => {
      requestAnimationFrame(tick);
      image.data.fill(++shown * 37 & 255);
      context.putImageData(image, w / 2, h / 2);
      if (shown % 4 === 0) postMessage(shown);
    };
    requestAnimationFrame(tick);
  };`])));
window.mask13 = {frames: 0, shown: 0, state: 'running'};
effect.onmessage = ({data}) => { mask13.shown = data; };
effect.postMessage([screen, w, h], [screen]);
addEventListener('pagehide', () => effect.terminate());
'''


def open_page(browser, base, page):
    if page == 'floor':
        browser.driver.get('about:blank')
        browser.js(FLOOR)
        return
    query = {'still': 'program=litface&frame=90', 'text': 'program=litface'}.get(page, f'program={page}')
    query = query.replace('+crt', '&crt')
    browser.driver.get(f'{base}/?{query}')
    wanted = 'still' if page == 'still' else 'running'
    deadline = time.monotonic() + 20
    while browser.js('return window.mask13 && mask13.state') != wanted:
        if time.monotonic() > deadline:
            sys.exit(f'web_cpu.py: {page}: the page is "{browser.js("return window.mask13 && mask13.state")}" '
                     f'after 20 s, not {wanted}')
        time.sleep(0.05)
    if page == 'text':
        ActionChains(browser.driver).send_keys('x').perform()
        while browser.js('return mask13.state') != 'ended':
            time.sleep(0.05)


def parse_size(text):
    match = re.fullmatch(r'([1-9][0-9]{1,4})x([1-9][0-9]{1,4})(?:@([1-4]))?', text)
    if not match:
        raise argparse.ArgumentTypeError(f'{text}: not WIDTHxHEIGHT or WIDTHxHEIGHT@RATIO (ratio 1 to 4)')
    return int(match.group(1)), int(match.group(2)), int(match.group(3) or 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('pages', nargs='*', metavar='PAGE', help=f'one of {", ".join(PAGES)}')
    parser.add_argument('--site', default='build/site')
    parser.add_argument('--seconds', type=float, default=20)
    parser.add_argument('--warmup', type=float, default=3)
    parser.add_argument('--size', type=parse_size, action='append',
                        help='the viewport, WIDTHxHEIGHT with @RATIO for a device pixel ratio')
    args = parser.parse_args()
    for page in args.pages:
        if page not in PAGES and page.removesuffix('+crt') not in PROGRAMS:
            parser.error(f'{page}: no such page ({", ".join(PAGES)})')
    if args.seconds <= 0 or args.warmup < 0:
        parser.error('--seconds must be above 0 and --warmup not below it')
    if not os.path.exists(os.path.join(args.site, 'mask13.wasm')):
        parser.error(f'{args.site}: no mask13.wasm there; build the default preset first')
    pages = args.pages or list(PROGRAMS) + ['floor']
    sizes = args.size or [parse_size(s) for s in SIZES]

    server = serve.make_server(args.site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f'http://127.0.0.1:{server.server_port}'
    counted = 'return [mask13.frames, mask13.shown || 0, performance.now()]'
    print('| page | viewport | CPU less about:blank | renderer | GPU process | frames run/s | pictures shown/s '
          '| memory (Pss) | about:blank |')
    print('|---|---|---|---|---|---|---|---|---|')
    try:
        for width, height, ratio in sizes:
            viewport = f'{width} x {height}' + (f' at {ratio}' if ratio != 1 else '')
            browser = Browser(width, height, ratio)
            try:
                browser.driver.get('about:blank')
                blank = browser.measure(args, None)
                for page in pages:
                    open_page(browser, base, page)
                    m = browser.measure(args, counted)
                    print(f"| {page} | {viewport} | {m['all'] - blank['all']:.1f} % | {m['renderer']:.1f} % | "
                          f"{m['gpu']:.1f} % | {m['frames']:.2f} | {m['shown']:.2f} | {m['memory']:.0f} MB | "
                          f"{blank['all']:.1f} % |", flush=True)
            finally:
                browser.close()
    finally:
        server.shutdown()


if __name__ == '__main__':
    main()
