#!/usr/bin/python3
"""The web page in headless Chromium, held to facecap's frames and a PC's timing.

  web_test.py --site DIR --facecap PATH --exit-text PATH --probe PATH --work DIR CHECK

  frames PROGRAM   still frames spread over the cycle (and one past it) at
                   1600 x 1200, 5 x 6 device pixels per pixel: every pixel of
                   the screenshot is the colour of facecap's pixel
  aspect           16:9 and portrait windows, 16:10 at two device pixels
                   to a CSS pixel, and phones at 3, 2.625 and 2: the picture
                   at 4:3, centred, the bars black; each pixel's block sharp
                   but at its edges, where an output pixel shows the two
                   pixels under it in their shares
  zoom             the same at a page zoom of 125, 150 and 175 %, the whole
                   picture inside the window
  ratio            a new device pixel ratio with no resize: the picture drawn
                   again at the new resolution, as a fresh page draws it
  pacing           a fake clock drives the animation callbacks: at 30, 60 and
                   144 a second, and jittered, the frames run are the frames
                   due at 70.086 a second; after a stall, one runs
  redraws          on the fake clock at 1600 x 1200, 1920 x 1080 and 1440 x
                   900 at two device pixels to a CSS pixel, the front covers
                   the faces' reach over the cycle; the first picture goes to
                   the back and the front whole, each later one to the front
                   only, as the rectangle around the frame pixels that
                   changed, at the size shown (one canvas row a frame row
                   where the browser stretches rows); the picture so built up
                   is the one drawn whole and unstretched; resized while
                   running, it is drawn whole at once; moved, not at all
  hidden           a page in a hidden tab has no animation callback waiting
                   and asks for none; shown again, its frames are due on a new
                   grid; a still frame and an ended effect ask for none
  live             the real clock, with the browser's own callbacks and with
                   callbacks at 30 and 144 a second: 70 frames a second, from
                   12 % under (a busy machine) to 3 % over; a stall of the effect's thread drops frames
  keys             modifiers alone, F11, F12, Ctrl+Up, Alt+Backspace and
                   Alt+Enter leave the effect running; a letter, Esc,
                   Ctrl+Break, Alt with keypad digits and a click end it, and
                   the text screen shows the exit text's 11 lines
  key-table        key events with their modifiers, through the page's map
                   of KeyboardEvent.code (or, where it is empty, key or
                   keyCode) to the module's BIOS keyboard: each
                   ends the effect where a PC's key test reports a keystroke;
                   so do keys that come while the effect's worker starts
  calm             with less motion asked for, frame 0 waits, still, with one
                   line, till a key or a click starts the effect
  console          a normal run, from loading to the text screen, logs nothing,
                   nor does a still frame, even 3.5 s on (a file the HTML
                   asks for at once and the page does not take is warned of)
  reach            each program's reach as the build baked it into effect.js
                   is the box around what changes over facecap's 361 frames
  crt              &crt: the VGA monitor's look at 1280 x 960 and 1600 x 1200,
                   a still frame and one built up picture by picture, held to
                   a model of it from facecap's frame; under 800 rows the
                   sharp look, and one warning on the console
  failures         no WebAssembly or OffscreenCanvas, a missing or broken
                   module, a missing, empty or cut-short script of the page or
                   of the effect, the look's module missing or &crt given a
                   value, an unknown program, a bad frame number, a
                   picture too long for the module's sharp scale: one line on
                   the page, naming what failed
  block-moves      the module's PC's word moves, within a block and between
                   blocks, against the ascending word order they promise

Chromium and chromedriver are Debian's (/usr/bin/chromium, /usr/bin/chromedriver),
driven by Debian's python3-selenium. The page is served from a folder of its
own on 127.0.0.1.
"""
import argparse
import base64
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'platform', 'web'))
import serve  # noqa: E402  (the page's own server)

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError as e:
    sys.exit(f'web_test.py: selenium is missing ({e}); scripts/setup.sh installs python3-selenium')

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
WIDTH, HEIGHT = 320, 200
DOTS_PER_MS, DOTS_PER_FRAME = 25175, 359200  # frame n is due at n x 359200 / 25175000 s
RATE = DOTS_PER_MS * 1000 / DOTS_PER_FRAME   # 70.086 frames a second
MOST_DUE = 5  # more due at once is a stall
PROGRAMS = ('envface', 'litface', 'depthface')


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# --- the browser ---------------------------------------------------------------

class Browser:
    """Headless Chromium at an exact viewport, its console kept."""

    def __init__(self, base, width, height, zoom=None):
        """A browser with its viewport set to width x height, or, with ZOOM,
        a window of the browser's own size at that page zoom (1.5: 150 %),
        as a user's preference sets it, with no viewport set."""
        for path in (CHROMIUM, CHROMEDRIVER):
            check(os.path.exists(path), f'{path} is missing; scripts/setup.sh installs chromium and chromium-driver')
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ('--headless=new', '--hide-scrollbars', '--force-color-profile=srgb',
                     '--no-first-run', '--disable-extensions', '--mute-audio'):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')  # Chromium's sandbox refuses to run as root
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        if zoom:  # the default zoom level: zoom = 1.2 ** level
            options.add_experimental_option(
                'prefs', {'partition': {'default_zoom_level': {'x': math.log(zoom) / math.log(1.2)}}})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(60)
        self.base = base
        self.scripts = []
        self.zoomed = bool(zoom)  # a zoomed window's size: as each screenshot finds it
        if not zoom:
            self.viewport(width, height)

    def close(self):
        self.driver.quit()

    def viewport(self, width, height, ratio=1, phone=False):
        """A viewport of width x height CSS pixels, ratio device pixels to
        each; a phone's (its viewport meta tag taken, touch events on) where
        asked. Its device pixels are width x ratio by height x ratio, to the
        nearest."""
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    {'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': phone})
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': phone, 'maxTouchPoints': 5})
        self.width, self.height = math.floor(width * ratio + 0.5), math.floor(height * ratio + 0.5)
        # The device pixels wholly inside: where a length comes to half a
        # device pixel more, the screenshot has that half pixel too.
        self.drawable = math.ceil(width * ratio - 0.5), math.ceil(height * ratio - 0.5)

    def before_each_load(self, source):
        """Runs SOURCE in every page loaded from now on, before the page's own script."""
        self.scripts.append(self.driver.execute_cdp_cmd(
            'Page.addScriptToEvaluateOnNewDocument', {'source': source})['identifier'])

    def in_effect(self, *preludes):
        """Every worker the pages loaded from now on make runs PRELUDES first,
        then its own script, and answers effect(); window.effect is the last
        one made."""
        self.before_each_load(EFFECT_HOOK % json.dumps(EFFECT_SERVICE + ''.join(preludes)))

    def effect(self, source, *args):
        """SOURCE evaluated in the effect's thread, ARGS as arguments[0...] there;
        its value, once it settles."""
        return self.driver.execute_async_script(
            'inEffect(arguments[0], [...arguments].slice(1, -1)).then(arguments[arguments.length - 1])',
            source, *args)

    def forget_scripts(self):
        for identifier in self.scripts:
            self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', {'identifier': identifier})
        self.scripts = []

    def open(self, path):
        self.driver.get(self.base + path)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def status(self):
        return self.js('return window.mask13 ? [mask13.state, mask13.frames] : ["none", 0]')

    def wait_state(self, wanted, seconds=10, after=None):
        """Waits for the page to be in one of the states wanted; AFTER says
        what was done to it, for the message where it is not."""
        deadline = time.monotonic() + seconds
        while True:
            state, frames = self.status()
            if state in wanted:
                return frames
            if time.monotonic() > deadline:
                shown = self.js('const line = document.getElementById("line"); '
                                'return line && line.offsetParent !== null ? line.textContent : ""')
                raise Failure(f'{after + ": " if after else ""}the page is "{state}" after {seconds} s, not '
                              f'{" or ".join(wanted)}' + (f' (it says "{shown}")' if shown else ''))
            time.sleep(0.02)

    def goes_on(self, after):
        """Checks that the effect still runs once its thread has taken every
        key and click the page handed it so far and run a frame since."""
        state, _ = self.effect('''new Promise(done => {
          const {status} = mask13, from = status.frames, look = () =>
            status.state !== 'running' || status.frames > from ? done([status.state, status.frames]) :
            requestAnimationFrame(look);
          look();
        })''')
        check(state == 'running', f'{after}: the effect is "{state}" a frame on, where it should go on running')

    def screenshot(self):
        """The viewport as width x height RGB24 bytes, once it shows what the
        effect's canvases hold. The worker draws on canvases of its own,
        which reach the screen some time after it says they are drawn (a
        canvas of a new size only once the browser has told the page of it):
        so the screen is taken again till every pixel sampled from the
        canvases is there, in its place. Where it never settles, the last
        screenshot is returned for the check to judge."""
        if self.zoomed:  # the window's size in device pixels is the screenshot's, from the PNG's header
            png = base64.b64decode(self.driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})['data'])
            self.width, self.height = self.drawable = struct.unpack('>II', png[16:24])
        samples = self.canvas_samples()
        deadline = time.monotonic() + 20
        while True:
            png = base64.b64decode(self.driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})['data'])
            rgb = subprocess.run(['convert', 'png:-', '-depth', '8', 'rgb:-'], input=png,
                                 capture_output=True, check=True).stdout
            check(len(rgb) == self.width * self.height * 3,
                  f'screenshot of {len(rgb)} bytes for a {self.width} x {self.height} viewport')
            wrong = [(x, y) for x, y, colour in samples
                     if rgb[(y * self.width + x) * 3:(y * self.width + x) * 3 + 3] != colour]
            if not wrong:
                return rgb
            if time.monotonic() > deadline:
                print(f'the screen did not settle on the canvases\' pixels: {len(wrong)} of {len(samples)} '
                      f'samples differ, first at {wrong[:3]}')
                return rgb
            time.sleep(0.05)

    def canvas_samples(self):
        """Device pixels of the viewport and the colour each should have
        once the screen shows the effect's canvases: (x, y, RGB bytes).
        Each sample is a canvas pixel of the colour of the eight around it,
        so that a canvas placed by the browser a device pixel off either way
        still shows that colour there; the back's samples under the front,
        and any under the links shown over the corner, are left out."""
        shown = self.js('''
          const d = devicePixelRatio, nav = document.getElementById('nav');
          const rect = e => e && !e.hidden && e.offsetParent !== null &&
            [...Object.values(e.getBoundingClientRect().toJSON()).slice(0, 4)].map(v => v * d);
          return [rect(document.getElementById('screen')), rect(document.getElementById('front')),
                  !nav.hidden && getComputedStyle(nav).opacity !== '0' && rect(nav)];''')
        if not shown[0]:
            return []
        drawn = self.effect(CANVAS_SAMPLES)
        samples = []
        for n, (rect, canvas) in enumerate(zip(shown[:2], drawn)):
            if not rect or not canvas:
                continue
            (x0, y0, w, h), (cw, ch, pixels) = rect, canvas
            for cx, cy, colour in pixels:
                x, y = int(x0 + (cx + 0.5) * w / cw), int(y0 + (cy + 0.5) * h / ch)
                covered = [r for r in shown[n + 1:] if r and r[0] <= x < r[0] + r[2] and r[1] <= y < r[1] + r[3]]
                if not covered and 0 <= x < self.width and 0 <= y < self.height:
                    samples.append((x, y, bytes(colour)))
        return samples

    def console(self):
        """What the page logged at warning or error level since the last look."""
        return [e['message'] for e in self.driver.get_log('browser') if e['level'] in ('WARNING', 'SEVERE')]

    def expect_clean_console(self):
        logged = self.console()
        check(not logged, 'the console has:\n  ' + '\n  '.join(logged))


# In the effect's thread: for the back and the front (the first two canvas
# contexts it made), the canvas's size and
# up to 24 x 24 of its pixels, each one whose eight neighbours have its
# colour: x, y and its red, green and blue.
CANVAS_SAMPLES = '''
madeContexts.slice(0, 2).map(c => {
  const {width: w, height: h} = c.canvas, picked = [];
  if (w < 3 || h < 3) return null;
  // Read through a copy made to be read, which the browser does not warn of.
  const copy = new OffscreenCanvas(w, h).getContext('2d', {willReadFrequently: true});
  copy.imageSmoothingEnabled = false;
  copy.drawImage(c.canvas, 0, 0);
  const data = new Uint32Array(copy.getImageData(0, 0, w, h).data.buffer);
  for (let i = 1; i < 25; ++i)
    for (let j = 1; j < 25; ++j) {
      const x = Math.max(1, Math.min(w - 2, Math.floor(i * w / 25))), y = Math.max(1, Math.min(h - 2, Math.floor(j * h / 25)));
      const at = y * w + x;
      if ([-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1].every(o => data[at + o] === data[at]))
        picked.push([x, y, [data[at] & 255, data[at] >> 8 & 255, data[at] >> 16 & 255]]);
    }
  return [w, h, picked];
})
'''


# --- pictures --------------------------------------------------------------------

def write_png(path, rgb, width, height):
    subprocess.run(['convert', '-size', f'{width}x{height}', '-depth', '8', 'rgb:-', path], input=rgb, check=True)


def facecap_frame(args, program, k):
    rgb = subprocess.run([args.facecap, program, '--frames', '1', '--start', str(k), '--rgb', '-'],
                         capture_output=True, check=True).stdout
    check(len(rgb) == WIDTH * HEIGHT * 3, f'facecap wrote {len(rgb)} bytes for one frame')
    return rgb


def scaled(frame, sx, sy):
    """The frame with each pixel a block of sx x sy."""
    rows = []
    for y in range(HEIGHT):
        row = frame[y * WIDTH * 3:(y + 1) * WIDTH * 3]
        wide = b''.join(row[x * 3:x * 3 + 3] * sx for x in range(WIDTH))
        rows.append(wide * sy)
    return b''.join(rows)


class ShareFit:
    """The frame on w x h output pixels as real numbers would show it: each
    output pixel the frame pixels under it, each in the share of the output
    pixel it covers; an output smaller than the frame takes the frame pixel
    at each output pixel's centre."""

    def __init__(self, frame, w, h):
        self.frame = frame
        self.columns = [self.shares(x, w, WIDTH) for x in range(w)]
        self.rows = [self.shares(y, h, HEIGHT) for y in range(h)]

    @staticmethod
    def shares(i, out, size):
        """The frame pixels under output pixel i, each with its share."""
        if out < size:
            return ((int((i + 0.5) * size / out), 1),)
        a, b = i * size / out, (i + 1) * size / out  # the output pixel in frame pixels
        return tuple((p, (min(b, p + 1) - max(a, p)) * out / size) for p in range(int(a), min(math.ceil(b), size))
                     if min(b, p + 1) > max(a, p))

    def at(self, x, y):
        colour = [0, 0, 0]
        for fy, v in self.rows[y]:
            for fx, u in self.columns[x]:
                at = (fy * WIDTH + fx) * 3
                for i in range(3):
                    colour[i] += self.frame[at + i] * u * v
        return colour


def picture_rect(width, height):
    """Where the 4:3 picture goes in a width x height viewport: x, y, w, h."""
    if width * 3 <= height * 4:
        w, h = width, round(width * 3 / 4)
    else:
        w, h = round(height * 4 / 3), height
    return (width - w) // 2, (height - h) // 2, w, h


# --- checks ------------------------------------------------------------------------

def check_frames(args, browser, program):
    browser.in_effect()  # the screenshots ask the effect's thread what it drew
    browser.viewport(1600, 1200)
    for k in (0, 1, 90, 179, 271, 359, 1000):
        browser.open(f'/site/?program={program}&frame={k}')
        browser.wait_state({'still'})
        shot = browser.screenshot()
        frame = facecap_frame(args, program, k)
        if shot == scaled(frame, 5, 6):
            print(f'{program} frame {k}: all 1600 x 1200 pixels as facecap\'s')
            continue
        wrong = []
        for y in range(HEIGHT):
            for x in range(WIDTH):
                at = ((y * 6 + 3) * 1600 + x * 5 + 2) * 3  # the middle of the pixel's cell
                if shot[at:at + 3] != frame[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3]:
                    wrong.append((x, y, frame[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3].hex(), shot[at:at + 3].hex()))
        name = os.path.join(args.work, f'{program}_{k:04d}')
        write_png(name + '_page.png', shot, 1600, 1200)
        write_png(name + '_facecap.png', frame, WIDTH, HEIGHT)
        raise Failure(f'{program} frame {k}: {len(wrong)} of 64000 cells differ from facecap\'s '
                      f'(first: {wrong[:3]}), or their edges do; see {name}_page.png and {name}_facecap.png')
    browser.expect_clean_console()


STILL_300 = '/site/?program=depthface&frame=300'


def check_aspect(args, browser):
    browser.in_effect()
    frame = facecap_frame(args, 'depthface', 300)
    # Windows, then phones, where the picture's place is no whole number of CSS pixels.
    for width, height, ratio, phone in ((1280, 720, 1, False), (1920, 1080, 1, False), (900, 1200, 1, False),
                                        (1440, 900, 2, False), (390, 844, 3, True), (393, 852, 3, True),
                                        (412, 915, 2.625, True), (360, 800, 2, True)):
        browser.viewport(width, height, ratio, phone)
        browser.open(STILL_300)
        browser.wait_state({'still'})
        check_picture(args, browser, frame, browser.screenshot(), 'aspect')
    browser.expect_clean_console()


def check_picture(args, browser, frame, shot, what):
    """The screenshot SHOT holds FRAME at 4:3, centred in the window, the
    rest black; each pixel's block sharp but at its edges, where an output
    pixel shows the two pixels under it in their shares."""
    width, height = browser.width, browser.height  # in device pixels
    x0, y0, w, h = picture_rect(*browser.drawable)
    name = os.path.join(args.work, f'{what}_{width}x{height}.png')

    def pixel(x, y):
        return shot[(y * width + x) * 3:(y * width + x) * 3 + 3]

    def fail(problem):
        write_png(name, shot, width, height)
        raise Failure(f'{width} x {height}: {problem}; see {name}')

    # The bars: everything outside the 4:3 area is black, up to the half
    # device pixel past the window's edge that a screenshot may hold.
    black, (inside_width, inside_height) = bytes(3), browser.drawable
    for y in range(0, inside_height, 2):
        for x in list(range(0, x0)) + list(range(x0 + w, inside_width)) if y0 <= y < y0 + h else \
                range(inside_width):
            if pixel(x, y) != black:
                fail(f'pixel ({x}, {y}) outside the picture at ({x0}, {y0}) {w} x {h} is #{pixel(x, y).hex()}')
    # The picture: a pixel a whole device pixel or more inside its block
    # has the block's colour (within rounding); only the pixels at a
    # block's edges may blend.
    sx, sy = w / WIDTH, h / HEIGHT
    inside = wrong = 0
    first = None
    for y in range(y0, y0 + h):
        fy = (y - y0 + 0.5) / sy
        if fy % 1 * sy < 1 or (1 - fy % 1) * sy < 1:
            continue
        for x in range(x0, x0 + w):
            fx = (x - x0 + 0.5) / sx
            if fx % 1 * sx < 1 or (1 - fx % 1) * sx < 1:
                continue
            inside += 1
            at = (int(fy) * WIDTH + int(fx)) * 3
            if any(abs(a - b) > 1 for a, b in zip(pixel(x, y), frame[at:at + 3])):
                wrong += 1
                first = first or (x, y, int(fx), int(fy), pixel(x, y).hex(), frame[at:at + 3].hex())
    if wrong:
        fail(f'{wrong} of {inside} pixels inside their blocks are not the block\'s colour; first {first}')
    # And the blends at the edges mix the frame pixels under each output
    # pixel in the shares they cover, so every row and column of the frame
    # keeps its share of the picture: none comes out a pixel wider than
    # another.
    model = ShareFit(frame, w, h)
    sampled = worst = 0
    for x, y in [(x, y) for y in range(h) for x in range(y % 13, w, 13)] + \
                [(x, y) for x in range(w) for y in range(x % 13, h, 13)]:
        error = max(abs(a - b) for a, b in zip(model.at(x, y), pixel(x0 + x, y0 + y)))
        sampled += 1
        if error > worst:
            worst, first = error, (x0 + x, y0 + y)
    # The page mixes twice (across, then down), each time in 256ths and
    # dropping the fraction, so it may be up to 2 and a little under the
    # exact shares: 2.5 leaves that, and no whole level more.
    if worst > 2.5:
        fail(f'pixel {first} is {worst:.2f} off the frame pixels under it in their shares')
    print(f'{width} x {height}: picture at ({x0}, {y0}) {w} x {h}, bars black, {inside} pixels inside '
          f'their blocks exact, {sampled} within {worst:.1f} of the frame pixels under them in their shares')


class ScanLinesModel:
    """The VGA monitor's look (&crt) on a picture w x h, written from its
    description in floating point: 400 lines h / 400 rows apart, the first
    centred on row (h - 400) / 800 rounded down; each row shows its nearest
    line's frame row, each channel c as c + c (255 - c) / 255 * w(d), w the
    cosine wave of parabolas of the row's distance d from the line's
    centre; across, the page's own sharp column map (source, weight), a mixed
    column mixing the two toned colours."""

    def __init__(self, frame, h, columns):
        self.frame, (self.source, self.weight) = frame, columns
        per_line = h / 400
        first = math.floor((per_line - 1) / 2)
        self.rows = []
        for y in range(h):
            u = (y - first) / per_line
            k = min(max(math.ceil(u - 0.5), 0), 399)  # midway between two lines: the gap below the upper
            a = abs(min(max(u - k, -0.5), 0.5))
            self.rows.append((k // 2, 1 - 16 * a * a if a <= 0.25 else 16 * (0.5 - a) ** 2 - 1))

    def row(self, y):
        fy, swing = self.rows[y]
        toned = bytes(round(c + c * (255 - c) / 255 * swing) for c in self.frame[fy * WIDTH * 3:(fy + 1) * WIDTH * 3])
        out = bytearray()
        for s, w in zip(self.source, self.weight):
            for i in range(3):
                a = toned[s * 3 + i]
                out.append(a if w == 256 else (a * w + toned[(s + 1) * 3 + i] * (256 - w)) >> 8)
        return out


def check_scan_lines(args, browser, shot, frame, what):
    """SHOT, the whole window, holds FRAME in the VGA monitor's look, within 1 a channel."""
    width, height = browser.width, browser.height
    x0, y0, w, h = picture_rect(width, height)
    source, weight = browser.effect(f'(m => [[...m.source], [...m.weight]])(mask13.axis(320, {w}, false))')
    model = ScanLinesModel(frame, h, (source, weight))
    worst, first = 0, None
    for y in range(h):
        want = model.row(y)
        got = shot[((y0 + y) * width + x0) * 3:((y0 + y) * width + x0 + w) * 3]
        error = max(abs(a - b) for a, b in zip(want, got))
        if error > worst:
            worst, first = error, y
    if worst > 1:
        name = os.path.join(args.work, f'crt_{width}x{height}.png')
        write_png(name, shot, width, height)
        raise Failure(f'{what} at {width} x {height}: row {first} of the picture is {worst} off the '
                      f'model of the look in a channel; see {name}')
    print(f'{what} at {width} x {height}: all {w} x {h} pixels within 1 of the model of the look')


def check_crt(args, browser):
    browser.in_effect(FAKE_CLOCK)
    for width, height in ((1280, 960), (1600, 1200)):
        browser.viewport(width, height)
        browser.open('/site/?program=litface&frame=90&crt')
        browser.wait_state({'still'})
        check_scan_lines(args, browser, browser.screenshot(), facecap_frame(args, 'litface', 90), 'a still frame')
        # Built up picture by picture, only where each changed, it is the
        # frame's look drawn whole.
        browser.open('/site/?program=envface&crt')
        browser.wait_state({'running'})
        period = DOTS_PER_FRAME / DOTS_PER_MS
        frames = browser.effect('fakeTicks(arguments[0])', [1000 + (k and k + 0.5) * period for k in range(30)])[-1]
        browser.js('document.getElementById("nav").hidden = true')
        # After n frames run the picture is facecap's frame n - 1.
        check_scan_lines(args, browser, browser.screenshot(), facecap_frame(args, 'envface', frames - 1),
                         f'envface\'s frame {frames - 1}, built up')
    # Under 800 rows the look cannot show its lines: the sharp look, and one
    # warning on the console, not one at each new size.
    browser.driver.get('about:blank')
    browser.console()
    browser.viewport(960, 720)
    browser.open('/site/?program=depthface&frame=300&crt')
    browser.wait_state({'still'})
    check_picture(args, browser, facecap_frame(args, 'depthface', 300), browser.screenshot(), 'crt_sharp')
    browser.viewport(900, 700)
    time.sleep(0.5)
    said = [m for m in browser.console() if '&crt' in m]
    check(len(said) == 1 and 'the picture is 720 rows tall, and its 400 scan lines need at least 800: it is drawn '
          'sharp' in said[0], f'under 800 rows the console said {said}')
    browser.forget_scripts()


def check_zoom(args, browser):
    # Windows a row apart at each zoom, so that at each the window's height
    # in CSS pixels is a fraction for some of them.
    frame = facecap_frame(args, 'depthface', 300)
    for zoom in (1.25, 1.5, 1.75):
        zoomed = Browser(browser.base, None, None, zoom=zoom)
        try:
            zoomed.in_effect()
            for window_height in (800, 801, 802):
                zoomed.driver.set_window_size(1280, window_height)
                zoomed.open(STILL_300)
                zoomed.wait_state({'still'})
                ratio, css_height = zoomed.js('return [devicePixelRatio, document.documentElement.clientHeight]')
                check(ratio == zoom, f'at a zoom of {zoom * 100:.0f} %, {ratio} device pixels to a CSS pixel')
                shot = zoomed.screenshot()
                print(f'zoom {zoom * 100:.0f} %, {zoomed.height} device rows ({css_height} CSS pixels):', end=' ')
                check_picture(args, zoomed, frame, shot, f'zoom{zoom * 100:.0f}')
            zoomed.expect_clean_console()
        finally:
            zoomed.close()


def check_ratio(args, browser):
    # The device pixel ratio changed with no resize (a window moved to
    # another monitor): the picture is drawn again at the new resolution,
    # for a still frame and for the running effect, as a fresh page draws it.
    browser.in_effect(FAKE_CLOCK)
    for path, state in ((STILL_300, 'still'), ('/site/?program=depthface', 'running')):
        for before, after in ((1, 2), (2, 1.5)):
            browser.viewport(640, 480, before)
            browser.open(path)
            browser.wait_state({state})
            browser.effect('fakeTicks([1000])')
            browser.viewport(640, 480, after)
            # Chromium's emulation changes the ratio without evaluating the
            # media queries again, as a move to another monitor does; asked
            # to emulate another media type (screen, as it is, then none), it
            # evaluates them.
            for media in ('screen', ''):
                browser.driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': media})
            wanted = picture_rect(*browser.drawable)[2]
            deadline = time.monotonic() + 10
            while (drawn := browser.effect('madeContexts[0].canvas.width')) != wanted and time.monotonic() < deadline:
                time.sleep(0.02)
            check(drawn == wanted, f'{path}: {before} to {after} device pixels to a CSS pixel, the picture is '
                  f'still {drawn} device pixels wide, not {wanted}')
            browser.js('document.getElementById("nav").hidden = true')
            shot = browser.screenshot()
            browser.open(STILL_300 if state == 'still' else path)
            browser.wait_state({state})
            browser.effect('fakeTicks([1000])')
            browser.js('document.getElementById("nav").hidden = true')
            fresh = browser.screenshot()
            if shot != fresh:
                name = os.path.join(args.work, f'ratio_{before}_{after}.png')
                write_png(name, shot, browser.width, browser.height)
                write_png(name[:-4] + '_fresh.png', fresh, browser.width, browser.height)
                wrong = sum(shot[i:i + 3] != fresh[i:i + 3] for i in range(0, len(shot), 3))
                raise Failure(f'{path}: from {before} to {after} device pixels to a CSS pixel, {wrong} pixels '
                              f'differ from a fresh page\'s; see {name}')
            print(f'{path}: from {before} to {after} device pixels to a CSS pixel, drawn again as a fresh page')
    browser.forget_scripts()
    browser.expect_clean_console()


# The page runs the effect in a worker of its own. This, run in the page
# before its own script, has each worker it makes run a prelude of the
# test's first; inEffect(source, args) evaluates source there.
EFFECT_HOOK = '''
(() => {
  const Made = Worker, prelude = %s;
  window.Worker = function (url, options) {
    const source = prelude + `;importScripts(${JSON.stringify(new URL(url, location.href).href)});`;
    return window.effect = new Made(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})), options);
  };
  let asked = 0;
  window.inEffect = (source, args) => new Promise(resolve => {
    const id = ++asked, listen = e => {
      if (e.data?.answer !== id) return;
      effect.removeEventListener('message', listen);
      resolve(e.data.value);
    };
    effect.addEventListener('message', listen);
    effect.postMessage({test: {id, source, args}});
  });
})();
'''
EFFECT_SERVICE = '''
// The canvas contexts the effect makes, in order.
const madeContexts = [];
(() => {
  const get = OffscreenCanvas.prototype.getContext;
  OffscreenCanvas.prototype.getContext = function () {
    const made = get.apply(this, arguments);
    madeContexts.push(made);
    return made;
  };
})();
addEventListener('message', async e => {
  if (!e.data?.test) return;
  e.stopImmediatePropagation();
  const {id, source, args} = e.data.test;
  let value;
  try {
    value = await new Function('arguments', 'return eval(arguments.source)')(Object.assign([...args], {source}));
  } catch (x) {
    value = 'failed in the effect: ' + x;
  }
  postMessage({answer: id, value});
});
'''

# In the effect's thread: its animation callbacks on a clock the test runs,
# and what the page told it of its visibility.
FAKE_CLOCK = '''
let fakeQueue = new Map(), fakeLast = 0, fakeHidden = false;
const fakeRequests = {made: 0, whileHidden: 0}, fakeVisibility = [];
self.requestAnimationFrame = callback => {
  ++fakeRequests.made;
  fakeRequests.whileHidden += fakeHidden;
  fakeQueue.set(++fakeLast, callback);
  return fakeLast;
};
self.cancelAnimationFrame = id => fakeQueue.delete(id);
// The callbacks asked for and not yet run or cancelled.
const fakeWaiting = () => fakeQueue.size;
// Runs the waiting callbacks at each time in ms; returns the frames run after each.
const fakeTicks = times => times.map(t => {
  const callbacks = [...fakeQueue.values()];
  fakeQueue = new Map();
  for (const callback of callbacks) callback(t);
  return mask13.status.frames;
});
// Each time the page says whether it is in sight, before the effect hears of
// it: what it says, the callbacks waiting, those asked for while hidden.
addEventListener('message', e => {
  if (typeof e.data?.visible !== 'boolean') return;  // not the page's word on being in sight
  fakeVisibility.push([e.data.visible, fakeWaiting(), fakeRequests.whileHidden]);
  fakeHidden = !e.data.visible;
});
'''


def due(elapsed_ms):
    """Frames due elapsed_ms after frame 0, frame 0 included."""
    return math.floor(elapsed_ms * DOTS_PER_MS / DOTS_PER_FRAME) + 1


def check_pacing(args, browser):
    browser.in_effect(FAKE_CLOCK)

    def run(times):
        browser.open('/site/?program=litface')
        browser.wait_state({'running'})
        return browser.effect('fakeTicks(arguments[0])', times)

    # The first picture comes at the start, before any animation callback,
    # and the first callback starts the clock with it counted as run.
    browser.open('/site/?program=litface')
    browser.wait_state({'running'})
    first = browser.effect('[mask13.status.frames, mask13.status.shown, fakeTicks([500, 500 + 1000 / 70])]')
    check(first == [1, 1, [1, 2]], f'before any callback {first[0]} frames were run and {first[1]} pictures shown, '
          f'where 1 should; then after callbacks at 0 and 1/70 s, frames {first[2]}, where [1, 2] should')

    start = 1000.0
    # Steady rates, slow and fast, and one that wanders: after each callback
    # the frames run are the frames due.
    cases = {f'{rate} a second': [start + i * 1000 / rate for i in range(3 * rate)] for rate in (30, 60, 144)}
    cases['60 a second, jittered'] = [start + i * 1000 / 60 + (7.3 * i) % 9 - 4.5 * (i > 0) for i in range(180)]
    for name, times in cases.items():
        got = run(times)
        expected = [due(t - times[0]) for t in times]
        check(got == expected, f'{name}: frames {got[:12]}... where {expected[:12]}... were due')
        print(f'pacing, {name}: {got[-1]} frames in {(times[-1] - times[0]) / 1000:.2f} s, each when due')

    # After one second at 60 a second, a gap: up to five frames due are run,
    # more are a stall: one frame, then frames are due from the stall on.
    period = DOTS_PER_FRAME / DOTS_PER_MS
    steady = [start + i * 1000 / 60 for i in range(61)]
    before = due(steady[-1] - start)
    for gap_frames, runs in ((5, 5), (6, 1), (35, 1), (701, 1)):  # 701: a tab hidden for ten seconds
        resume = start + (before - 1 + gap_frames) * period + 0.5  # gap_frames more become due
        after = [resume + i * 1000 / 60 for i in range(1, 61)]
        got = run(steady + [resume] + after)
        check(got[60] == before, f'{before} frames due after a second, {got[60]} run')
        check(got[61] == before + runs,
              f'{gap_frames} frames due at once: {got[61] - before} run, where {runs} should')
        if runs == 1:
            expected = [before + due(t - resume) for t in after]
            check(got[62:] == expected, f'after a stall of {gap_frames} frames, frames {got[62:70]}... '
                  f'where {expected[:8]}... were due from the stall on')
        print(f'pacing, {gap_frames} frames due at once: {runs} run')
    browser.forget_scripts()
    browser.expect_clean_console()


# In the effect's thread: records what it hands to its canvases, each
# putImageData's canvas size, offset and rectangle of the image, and any
# drawImage.
CANVAS_LOG = '''
const handed = [];
(() => {
  const P = OffscreenCanvasRenderingContext2D.prototype, put = P.putImageData, draw = P.drawImage;
  P.putImageData = function (image, dx, dy, x, y, w, h) {
    if (arguments.length < 7) [x, y, w, h] = [0, 0, image.width, image.height];
    handed.push([this.canvas.width, this.canvas.height, dx, dy, x, y, w, h]);
    return put.apply(this, arguments);
  };
  P.drawImage = function () {
    handed.push(['drawImage']);
    return draw.apply(this, arguments);
  };
})();
'''


def changed_box(a, b):
    """The rectangle around the pixels that differ between two frames, (x0, y0, x1, y1), or None."""
    box = None
    for y in range(HEIGHT):
        ra, rb = a[y * WIDTH * 3:(y + 1) * WIDTH * 3], b[y * WIDTH * 3:(y + 1) * WIDTH * 3]
        if ra == rb:
            continue
        x0 = next(x for x in range(WIDTH) if ra[x * 3:x * 3 + 3] != rb[x * 3:x * 3 + 3])
        x1 = next(x for x in range(WIDTH, 0, -1) if ra[x * 3 - 3:x * 3] != rb[x * 3 - 3:x * 3])
        box = (x0, y, x1, y + 1) if not box else (min(box[0], x0), box[1], max(box[2], x1), y + 1)
    return box


def check_reach(args):
    """Each program's reach, as the build found it and baked into effect.js, is the box
    around every pixel that changes over facecap's 361 frames."""
    with open(args.reach) as f:
        found = json.load(f)
    check(found['programs'] == list(PROGRAMS), f'the reach of {found["programs"]}, not of {PROGRAMS}')
    found = dict(zip(PROGRAMS, found['reach']))
    for program in PROGRAMS:
        cycle = subprocess.run([args.facecap, program, '--frames', '361', '--rgb', '-'],
                               capture_output=True, check=True).stdout
        cycle = [cycle[k * WIDTH * HEIGHT * 3:(k + 1) * WIDTH * HEIGHT * 3] for k in range(361)]
        boxes = [b for b in (changed_box(cycle[k - 1], cycle[k]) for k in range(1, 361)) if b]
        reach = [min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
                 max(b[3] for b in boxes)] if boxes else None
        check(found[program] == reach, f'{program}: the reach {found[program]}, where facecap\'s frames change in {reach}')
    with open(os.path.join(args.site, 'effect.js')) as f:
        baked = json.dumps([found[p] for p in PROGRAMS], separators=(',', ':'))
        check(baked in f.read(), f'effect.js has not the reach {baked} in it')


def front_rect(browser):
    """Where the front canvas is, in device pixels: x, y, w, h, or None when hidden."""
    return browser.js('''
        const f = document.getElementById('front'), r = f.getBoundingClientRect(), d = devicePixelRatio;
        return f.hidden ? null : [r.x, r.y, r.width, r.height].map(v => Math.round(v * d));''')


def check_redraws(args, browser):
    browser.in_effect(FAKE_CLOCK, CANVAS_LOG)
    count = 40
    frames = subprocess.run([args.facecap, 'envface', '--frames', str(count), '--rgb', '-'],
                            capture_output=True, check=True).stdout
    frames = [frames[k * WIDTH * HEIGHT * 3:(k + 1) * WIDTH * HEIGHT * 3] for k in range(count)]
    # Where the faces go over the whole cycle: nothing outside it ever changes.
    cycle = subprocess.run([args.facecap, 'envface', '--frames', '361', '--rgb', '-'],
                           capture_output=True, check=True).stdout
    cycle = [cycle[k * WIDTH * HEIGHT * 3:(k + 1) * WIDTH * HEIGHT * 3] for k in range(361)]
    boxes = [changed_box(cycle[k - 1], cycle[k]) for k in range(1, 361)]
    reach = (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))
    period = DOTS_PER_FRAME / DOTS_PER_MS
    for width, height, ratio in ((1600, 1200, 1), (1920, 1080, 1), (1440, 900, 2)):
        browser.viewport(width, height, ratio)
        width, height = browser.width, browser.height  # in device pixels from here on
        browser.open('/site/?program=envface')
        browser.wait_state({'running'})
        # One frame due at each callback, so that each picture is one frame on from the last.
        got = browser.effect('fakeTicks(arguments[0])', [1000 + (k and k + 0.5) * period for k in range(count)])
        check(got == list(range(1, count + 1)), f'{width} x {height}: frames {got[:8]}... run, not one a callback')
        handed = browser.effect('handed')
        x0, y0, w, h = picture_rect(width, height)
        # At a whole number of device rows a frame row, the canvases have one
        # row for each frame row, which the browser shows k device rows tall.
        k = h // HEIGHT if h % HEIGHT == 0 else 1
        e = w % WIDTH != 0 or h % HEIGHT != 0  # a whole number of device pixels a pixel: no blends
        # The front: over the cycle's reach, at the size it is shown, out to
        # the next whole CSS pixel (and canvas row), and no more.
        inner = (reach[0] * w // WIDTH, reach[1] * h // HEIGHT, -(-reach[2] * w // WIDTH), -(-reach[3] * h // HEIGHT))
        spot = front_rect(browser)
        sx, sy = ratio, ratio * k // math.gcd(ratio, k)  # its edges' steps in device pixels
        check(spot is not None and (spot[0] - x0) % sx == 0 and (spot[1] - y0) % sy == 0 and
              spot[2] % sx == 0 and spot[3] % sy == 0 and
              spot[0] - x0 in range(inner[0] - e - sx + 1, inner[0] + 1) and
              spot[1] - y0 in range(inner[1] - e - sy + 1, inner[1] + 1) and
              spot[0] - x0 + spot[2] in range(inner[2], inner[2] + e + sx) and
              spot[1] - y0 + spot[3] in range(inner[3], inner[3] + e + sy),
              f'{width} x {height}: the front at {spot}, where the faces reach frame pixels {reach}, '
              f'shown at {inner} in the picture at ({x0}, {y0}), with edges in steps of {sx} and {sy}')
        back, front = [w, h // k], [spot[2], spot[3] // k]
        offset = [-(spot[0] - x0), -(spot[1] - y0) // k]
        check(len(handed) == count + 1 and all(len(r) == 8 for r in handed),
              f'{width} x {height}: {len(handed)} hand-overs for {count} pictures: {handed[:4]}...')
        check(handed[:2] == [back + [0, 0, 0, 0] + back, front + offset + [0, 0] + back],
              f'{width} x {height}: the first picture handed over as {handed[:2]}, not the whole '
              f'{back[0]} x {back[1]} to the back and to the front, {front[0]} x {front[1]} at {offset}')
        # Each later one goes only to the front, as the rectangle around the
        # frame pixels that changed, at the size they are shown: their blocks,
        # and at most the one pixel beyond at each side that blends with them.
        for i in range(1, count):
            x0_, y0_, x1_, y1_ = changed_box(frames[i - 1], frames[i])
            inner = (x0_ * w // WIDTH, y0_ * h // HEIGHT, -(-x1_ * w // WIDTH), -(-y1_ * h // HEIGHT))
            to, x, y, rw, rh = handed[i + 1][:4], *handed[i + 1][4:]
            y, rh = y * k, rh * k
            check(to == front + offset and inner[0] - e <= x <= inner[0] and inner[1] - e <= y <= inner[1] and
                  inner[2] <= x + rw <= inner[2] + e and inner[3] <= y + rh <= inner[3] + e,
                  f'{width} x {height}, frame {i}: ({x}, {y}) {rw} x {rh} of the picture handed to the canvas '
                  f'{to}, where frame pixels ({x0_}, {y0_}) to ({x1_}, {y1_}) changed, shown at '
                  f'({inner[0]}, {inner[1]}) to ({inner[2]}, {inner[3]}), on the front {front + offset}')
        share = sum(r[6] * r[7] for r in handed[2:]) / (count - 1) / (w * h // k)
        # The pictures built up so are the picture drawn whole (the links that
        # show at the start, over the corner, put away).
        browser.js('document.getElementById("nav").hidden = true')
        shot = browser.screenshot()
        if (width, height) == (1600, 1200):
            whole, what = scaled(frames[-1], 5, 6), 'facecap\'s'
        elif ratio == 1:
            browser.open(f'/site/?program=envface&frame={count - 1}')
            browser.wait_state({'still'})
            whole, what = browser.screenshot(), 'the still frame\'s'
        else:
            # The still frame one CSS pixel wider, where the picture's
            # corner is on an odd device column, so that nothing is stretched
            # and there is no front: the picture drawn whole, one to one. The
            # browser puts that canvas on the device pixel the half CSS pixel
            # rounds to; the picture is where its first row is.
            browser.viewport(width // ratio + 1, height // ratio, ratio)
            browser.open(f'/site/?program=envface&frame={count - 1}')
            browser.wait_state({'still'})
            wider, across = browser.screenshot(), (width + ratio) * 3
            check(front_rect(browser) is None, f'{width + ratio} x {height}: a front where no canvas can be stretched')
            at = next((x for x in range(x0, x0 + ratio + 1) if wider[x * 3:(x + w) * 3] == shot[x0 * 3:(x0 + w) * 3]),
                      x0 + ratio // 2)
            whole = b''.join(shot[y * width * 3:y * width * 3 + x0 * 3] +
                             wider[y * across + at * 3:y * across + (at + w) * 3] +
                             shot[y * width * 3 + (x0 + w) * 3:(y + 1) * width * 3] for y in range(height))
            what = f'the still frame\'s unstretched at {width + ratio} x {height}'
        if shot != whole:
            name = os.path.join(args.work, f'redraws_{width}x{height}.png')
            write_png(name, shot, width, height)
            write_png(name[:-4] + '_whole.png', whole, width, height)
            wrong = [i // 3 for i in range(0, len(shot), 3) if shot[i:i + 3] != whole[i:i + 3]]
            xs, ys = [i % width for i in wrong], [i // width for i in wrong]
            raise Failure(f'{width} x {height}: after {count} pictures drawn in part, {len(wrong)} pixels in '
                          f'({min(xs)}, {min(ys)}) to ({max(xs)}, {max(ys)}) differ from {what}; see {name}')
        print(f'{width} x {height}: the front covers {100 * front[0] * front[1] / (w * h // k):.1f} % of the '
              f'picture; each of {count - 1} pictures hands it only what changed, {100 * share:.1f} % of the '
              f'picture on average; the last is {what} to the pixel')
    # On an output narrower than the frame some frame columns show nowhere
    # (100 of 320: the last output column shows column 318): a change in
    # column 319 alone is no output pixel, one in 318 to 319 the last, one in
    # 0 to 3 the first (which shows column 1; the second shows 4).
    spans = browser.effect('const m = mask13.axis(320, 100, false); [m.span(319, 320), m.span(318, 320), m.span(0, 4)]')
    check(spans == [[100, 100], [99, 100], [0, 1]],
          f'100 output columns: frame columns 319, 318 to 319 and 0 to 3 span output columns {spans}')
    # A new size while it runs: the picture is drawn whole at once, and the
    # front moves to its new place.
    browser.viewport(1600, 1200)
    browser.open('/site/?program=envface')
    browser.wait_state({'running'})
    browser.effect('fakeTicks(arguments[0])', [1000 + (k and k + 0.5) * period for k in range(count)])
    browser.js('document.getElementById("nav").hidden = true')
    browser.effect('handed.length = 0')
    browser.viewport(1280, 720)
    deadline = time.monotonic() + 5
    while (len(browser.effect('handed')) < 2 or front_rect(browser) is None) and time.monotonic() < deadline:
        time.sleep(0.02)
    handed, spot = browser.effect('handed'), front_rect(browser)
    front = spot and [spot[2], spot[3], 160 - spot[0], -spot[1]]  # its size, and its offset from the picture's corner
    check(len(handed) == 2 and handed[0] == [960, 720, 0, 0, 0, 0, 960, 720] and handed[1] == front + [0, 0, 960, 720],
          f'resized to 1280 x 720, the page handed over {handed}, not the whole picture to the back and to the '
          f'front at {spot}')
    shot = browser.screenshot()
    # Moved, not resized (1360 x 720: the same 960 x 720 at 200, 0): nothing
    # is drawn again, and the front moves with the back.
    browser.effect('handed.length = 0')
    browser.viewport(1360, 720)
    deadline = time.monotonic() + 5
    while front_rect(browser) != [spot[0] + 40, spot[1], spot[2], spot[3]] and time.monotonic() < deadline:
        time.sleep(0.02)
    check(front_rect(browser) == [spot[0] + 40, spot[1], spot[2], spot[3]] and browser.effect('handed') == [],
          f'moved to 1360 x 720, the front is at {front_rect(browser)} (was {spot}) and the page handed over '
          f'{browser.effect("handed")}')
    moved = browser.screenshot()
    for size, got in ((1280, shot), (1360, moved)):
        browser.viewport(size, 720)
        browser.open(f'/site/?program=envface&frame={count - 1}')
        browser.wait_state({'still'})
        check(got == browser.screenshot(), f'resized to {size} x 720, the picture is not the still frame\'s')
    print('resized while running: the picture drawn whole at the new size, the still frame\'s to the pixel; '
          'moved: nothing drawn again, the front moved with it')
    browser.forget_scripts()
    browser.expect_clean_console()


# The page's own thread asks for no animation callback at all: it only
# counts them.
PAGE_CALLBACKS = '''
window.pageRequests = 0;
window.requestAnimationFrame = () => ++pageRequests;
'''


def check_hidden(args, browser):
    browser.in_effect(FAKE_CLOCK)
    browser.before_each_load(PAGE_CALLBACKS)
    driver = browser.driver
    period = DOTS_PER_FRAME / DOTS_PER_MS
    browser.open('/site/?program=litface')
    browser.wait_state({'running'})
    steady = [1000 + i * 1000 / 60 for i in range(61)]
    before = browser.effect('fakeVisibility.length = 0; fakeTicks(arguments[0])', steady)[-1]
    # Another tab in front hides the page; closing it shows the page again.
    page = driver.current_window_handle
    driver.switch_to.new_window('tab')
    time.sleep(0.3)
    driver.close()
    driver.switch_to.window(page)
    deadline = time.monotonic() + 5
    while browser.js('return document.visibilityState') != 'visible' and time.monotonic() < deadline:
        time.sleep(0.02)
    deadline = time.monotonic() + 5
    while len(seen := browser.effect('fakeVisibility')) < 2 and time.monotonic() < deadline:
        time.sleep(0.02)
    check(len(seen) == 2 and seen[0][0] is False and seen[1][0] is True,
          f'the effect heard visible {[v[0] for v in seen]}, not false then true')
    check(seen[1][1:] == [0, 0], f'hidden, the page had {seen[1][1]} animation callbacks waiting and asked '
          f'for {seen[1][2]}, where it should ask for none')
    check(browser.effect('fakeWaiting()') == 1, 'shown again, the page did not ask for an animation callback')
    # Three and a half frames' time on: the old grid would have three frames
    # due; a new one starts at the first callback, which runs one.
    resume = steady[-1] + 3.5 * period
    after = [resume + i * 1000 / 60 for i in range(30)]
    got = browser.effect('fakeTicks(arguments[0])', after)
    expected = [before + due(t - resume) for t in after]
    check(got == expected, f'shown again: frames {got[:6]}... where {expected[:6]}... were due on a new grid')
    print(f'hidden: no animation callback waiting or asked for; shown again, one frame, then due from there')

    # A still frame asks for none; an ended effect asks for no more.
    browser.open('/site/?program=depthface&frame=7')
    browser.wait_state({'still'})
    made = browser.effect('[fakeRequests.made, fakeWaiting()]')
    check(made == [0, 0], f'a still frame asked for {made[0]} animation callbacks')
    browser.open('/site/?program=litface')
    browser.wait_state({'running'})
    browser.effect('fakeTicks(arguments[0])', steady[:10])
    ActionChains(driver).send_keys('x').perform()
    time.sleep(0.1)  # the key reaches the effect's thread
    browser.effect('fakeTicks(arguments[0])', steady[10:11])
    browser.wait_state({'ended'}, seconds=3)
    made = browser.effect('[fakeRequests.made, fakeWaiting()]')
    browser.effect('fakeTicks(arguments[0])', steady[12:14])
    check(browser.effect('[fakeRequests.made, fakeWaiting()]') == [made[0], 0] and made[1] == 0,
          f'ended, the page has {made[1]} animation callbacks waiting and asks for more')
    check(browser.js('return pageRequests') == 0,
          f'the page\'s own thread asked for {browser.js("return pageRequests")} animation callbacks')
    print('a still frame asks for no animation callback, an ended effect for no more')
    browser.forget_scripts()
    browser.expect_clean_console()


def timer_callbacks(rate):
    """The effect's animation callbacks from a timer at `rate` a second instead of the display."""
    return f'self.requestAnimationFrame = c => setTimeout(() => c(performance.now()), {1000 / rate});'


def measured_rate(browser, seconds):
    sample = '[mask13.status.frames, performance.now()]'
    f0, t0 = browser.effect(sample)
    time.sleep(seconds)
    f1, t1 = browser.effect(sample)
    return (f1 - f0) * 1000 / (t1 - t0)


def check_live(args, browser):
    for name, callbacks in (('the browser\'s own callbacks', None), ('callbacks at 30 a second', 30),
                            ('callbacks at 144 a second', 144)):
        browser.in_effect(timer_callbacks(callbacks) if callbacks else '')
        browser.open('/site/?program=envface')
        browser.wait_state({'running'})
        time.sleep(0.3)
        rate = measured_rate(browser, 3)
        browser.forget_scripts()
        print(f'live, {name}: {rate:.2f} frames a second')
        # The real clock, so the bounds are wide below: a busy machine drops
        # frames, never adds them. One frame a callback would be 30, 60 or 144.
        check(RATE * 0.88 <= rate <= RATE * 1.03,
              f'{name}: {rate:.2f} frames a second, not 70.09 (from 12 % under to 3 % over)')

    # The effect's thread busy for 600 ms, 42 frames' time: it runs one or
    # two frames when it resumes, not the 42 it missed.
    browser.in_effect()
    browser.open('/site/?program=envface')
    browser.wait_state({'running'})
    time.sleep(0.3)
    ran = browser.effect('''new Promise(done => {
      const before = mask13.status.frames;
      for (const end = performance.now() + 600; performance.now() < end;) {}
      requestAnimationFrame(() => requestAnimationFrame(() => done(mask13.status.frames - before)));
    })''')
    browser.forget_scripts()
    print(f'live, after 600 ms with the effect\'s thread busy: {ran} frames run')
    check(1 <= ran <= MOST_DUE, f'{ran} frames run when the effect\'s thread came back from 600 ms, '
          f'where one or two should')
    browser.expect_clean_console()


def exit_text_lines(args):
    raw = bytes.fromhex(subprocess.run([args.exit_text], capture_output=True, check=True, text=True).stdout.strip())
    return raw.decode('cp437').split('\r\n')[:-1]


def text_screen(browser):
    return browser.js('return document.getElementById("text").textContent').split('\n')


def check_keys(args, browser):
    browser.in_effect()
    lines = exit_text_lines(args)
    check(len(lines) == 11, f'the exit text has {len(lines)} lines')

    def actions():
        return ActionChains(browser.driver)

    still_running = browser.goes_on

    browser.open('/site/?program=litface')
    browser.wait_state({'running'})
    alone = (('Shift', Keys.SHIFT), ('Ctrl', Keys.CONTROL), ('Alt', Keys.ALT), ('Meta', Keys.META),
             ('F12', Keys.F12), ('Pause', Keys.PAUSE))
    for name, key in alone:
        actions().key_down(key).key_up(key).perform()
        still_running(name)
    for name in ('F11', 'Alt+Enter'):
        was = browser.js('return !!document.fullscreenElement')
        if name == 'F11':
            actions().key_down(Keys.F11).key_up(Keys.F11).perform()
        else:
            actions().key_down(Keys.ALT).key_down(Keys.RETURN).key_up(Keys.RETURN).key_up(Keys.ALT).perform()
        still_running(name)
        deadline = time.monotonic() + 2
        while browser.js('return !!document.fullscreenElement') == was and time.monotonic() < deadline:
            time.sleep(0.02)
        check(browser.js('return !!document.fullscreenElement') != was,
              f'{name} did not switch {"out of" if was else "to"} fullscreen')
    # Keystrokes only an enhanced keyboard makes, which the DOS build never sees.
    for name, modifier, key in (('Ctrl+Up', Keys.CONTROL, Keys.UP), ('Alt+Backspace', Keys.ALT, Keys.BACKSPACE)):
        actions().key_down(modifier).send_keys(key).key_up(modifier).perform()
        still_running(name)
    print('Shift, Ctrl, Alt, Meta, F12, Pause, Ctrl+Up and Alt+Backspace leave the effect running; '
          'F11 and Alt+Enter switch fullscreen')
    browser.viewport(1600, 1200)

    enders = (('a letter', lambda: actions().send_keys('q').perform()),
              ('Esc', lambda: actions().send_keys(Keys.ESCAPE).perform()),
              ('Ctrl+Break', lambda: actions().key_down(Keys.CONTROL).send_keys(Keys.PAUSE).key_up(Keys.CONTROL).perform()),
              ('Alt+keypad 6 5, Alt up', lambda: actions().key_down(Keys.ALT).send_keys(Keys.NUMPAD6)
               .send_keys(Keys.NUMPAD5).key_up(Keys.ALT).perform()),
              ('a click', lambda: actions().move_to_element(browser.driver.find_element(By.ID, 'screen')).click().perform()))
    for i, (name, end) in enumerate(enders):
        if i:
            browser.open('/site/?program=litface')
            browser.wait_state({'running'})
        time.sleep(0.1)
        end()
        browser.wait_state({'ended'}, seconds=3, after=name)
        shown = text_screen(browser)
        check(shown[:11] == lines, f'{name}: the text screen shows\n' + '\n'.join(shown) +
              '\nwhere the exit text is\n' + '\n'.join(lines))
        check(browser.js('return !!document.getElementById("screen").offsetParent') is False,
              f'{name}: the picture is still shown beside the text screen')
    links = browser.js('return [...document.querySelectorAll("#dos a")].map(a => a.getAttribute("href"))')
    check(links == [f'?program={p}' for p in PROGRAMS], f'the text screen offers {links}')
    print('a letter, Esc, Ctrl+Break, a character typed by its code with Alt and a click end it; '
          'the text screen shows the exit text\'s 11 lines')
    browser.expect_clean_console()


# Key events as the browser gives them to the page, through the page's map of
# KeyboardEvent.code to the module's BIOS keyboard: (what, events, whether
# the effect ends). An event is (type, code, modifiers), the modifiers from
# "shift ctrl alt altgr meta numlock capslock", and any more of its fields.
# The cases of one page load run one after another until one ends it.
KEY_CASES = (
    ('a', [('down', 'KeyA', '')], True),
    ('Shift+a with Caps Lock', [('down', 'KeyA', 'shift capslock')], True),
    ('Ctrl+a', [('down', 'KeyA', 'ctrl')], True),
    ('Alt+z', [('down', 'KeyZ', 'alt')], True),
    ('AltGr+q', [('down', 'KeyQ', 'altgr')], True),
    ('Shift, Ctrl, Alt, Meta, Caps Lock and Num Lock alone',
     [('down', c, m) for c, m in (('ShiftLeft', 'shift'), ('ControlRight', 'ctrl'), ('AltLeft', 'alt'),
                                  ('MetaLeft', 'meta'), ('CapsLock', 'capslock'), ('NumLock', 'numlock'))], False),
    ('Ctrl+1', [('down', 'Digit1', 'ctrl')], False),
    ('Ctrl+2', [('down', 'Digit2', 'ctrl')], True),
    ('Alt+0', [('down', 'Digit0', 'alt')], True),
    ('Ctrl+.', [('down', 'Period', 'ctrl')], False),
    ('Ctrl+-', [('down', 'Minus', 'ctrl')], True),
    ('F1', [('down', 'F1', '')], True),
    ('Alt+F10', [('down', 'F10', 'alt')], True),
    ('F11, F12 and Shift+F11', [('down', 'F11', ''), ('down', 'F12', ''), ('down', 'F11', 'shift')], False),
    ('Esc', [('down', 'Escape', '')], True),
    ('Alt+Esc', [('down', 'Escape', 'alt')], False),
    ('Ctrl+Enter', [('down', 'Enter', 'ctrl')], True),
    ('Alt+Backspace', [('down', 'Backspace', 'alt')], False),
    ('Ctrl+Tab', [('down', 'Tab', 'ctrl')], False),
    ('Shift+Tab', [('down', 'Tab', 'shift')], True),
    ('Ctrl+Up', [('down', 'ArrowUp', 'ctrl')], False),
    ('Ctrl+Left', [('down', 'ArrowLeft', 'ctrl')], True),
    ('Alt+Delete', [('down', 'Delete', 'alt')], False),
    ('Page Down', [('down', 'PageDown', '')], True),
    ('the 102nd key', [('down', 'IntlBackslash', '')], True),
    ('Alt+the 102nd key', [('down', 'IntlBackslash', 'alt')], False),
    ('the US backslash', [('down', 'Backslash', '')], True),
    ('keypad 5 with Num Lock off', [('down', 'Numpad5', '')], False),
    ('keypad 5 with Num Lock on', [('down', 'Numpad5', 'numlock')], True),
    ('Shift+keypad 5', [('down', 'Numpad5', 'shift')], True),
    ('Ctrl+keypad 5', [('down', 'Numpad5', 'ctrl')], False),
    ('keypad Enter', [('down', 'NumpadEnter', '')], True),
    ('Alt+keypad Enter', [('down', 'NumpadEnter', 'alt')], False),
    ('keypad /', [('down', 'NumpadDivide', '')], True),
    ('Ctrl+keypad .', [('down', 'NumpadDecimal', 'ctrl numlock')], False),
    ('a Mac\'s keypad =', [('down', 'NumpadEqual', '')], True),
    ('Alt+keypad 6 5, Alt held', [('down', 'AltLeft', 'alt'), ('down', 'Numpad6', 'alt numlock'),
                                  ('down', 'Numpad5', 'alt numlock')], False),
    ('... then Alt up', [('up', 'AltLeft', 'numlock')], True),
    ('Alt+keypad 0, Alt up', [('down', 'AltLeft', 'alt'), ('down', 'Numpad0', 'alt'), ('up', 'AltLeft', '')], False),
    ('Alt+keypad 2 5 6 (0 modulo 256), Alt up',
     [('down', 'AltLeft', 'alt')] + [('down', f'Numpad{d}', 'alt') for d in (2, 5, 6)] + [('up', 'AltLeft', '')],
     False),
    ('Alt+keypad 1, then Alt+Tab, Alt up', [('down', 'AltRight', 'altgr'), ('down', 'Numpad1', 'altgr'),
                                            ('down', 'Tab', 'altgr'), ('up', 'AltRight', '')], False),
    ('Pause, then Print Screen, the Menu key and F13',
     [('down', 'Pause', ''), ('down', 'PrintScreen', ''), ('down', 'ContextMenu', ''), ('down', 'F13', '')], False),
    ('Ctrl+Break', [('down', 'Pause', 'ctrl')], True),
    ('Space', [('down', 'Space', '')], True),
    # Keys whose code the browser leaves empty, taken by their name
    # (KeyboardEvent.key) or, where that says nothing, by their number.
    ('Pause with no code', [('down', '', '', {'key': 'Pause', 'keyCode': 19})], False),
    ('Ctrl+Break with no code, as Chromium 150 sends it', [('down', '', 'ctrl', {'key': 'Pause', 'keyCode': 19})],
     True),
    ('Ctrl+Break by its number 3 alone', [('down', '', 'ctrl', {'key': 'Unidentified', 'keyCode': 3})], True),
    ('F12 with no code', [('down', '', '', {'key': 'F12', 'keyCode': 123})], False),
    ('Esc by its number alone', [('down', '', '', {'key': 'Unidentified', 'keyCode': 27})], True),
    ('Ctrl+Up by its number alone', [('down', '', 'ctrl', {'key': '', 'keyCode': 38})], False),
    ('Ctrl+Left by its number alone', [('down', '', 'ctrl', {'key': '', 'keyCode': 37})], True),
    ('F1 by its number alone', [('down', '', '', {'key': 'Unidentified', 'keyCode': 112})], True),
    ('q with no code', [('down', '', '', {'key': 'q', 'keyCode': 81})], True),
    ('Ctrl+1 with no code', [('down', '', 'ctrl', {'key': '1', 'keyCode': 49})], False),
    ('Ctrl+2 by its number alone', [('down', '', 'ctrl', {'key': 'Unidentified', 'keyCode': 50})], True),
    ('Space with no code', [('down', '', '', {'key': ' ', 'keyCode': 32})], True),
    ('Alt+keypad 6 5 with no codes, Alt held',
     [('down', '', 'alt', {'key': 'Alt', 'location': 1}), ('down', '', 'alt numlock', {'key': '6', 'location': 3}),
      ('down', '', 'alt numlock', {'key': '5', 'location': 3})], False),
    ('... then Alt up', [('up', '', 'numlock', {'key': 'Alt', 'location': 1})], True),
    ('Alt+6 5 on the top row with no codes', [('down', '', 'alt', {'key': 'Alt', 'location': 2}),
                                              ('down', '', 'alt', {'key': '6'})], True),
    ('a key with neither code, name nor number', [('down', '', '', {'key': 'Unidentified', 'keyCode': 0})], False),
)

DISPATCH_KEYS = '''
  const [events] = arguments;
  for (const [type, code, modifiers, more] of events) {
    const held = new Set(modifiers.split(' '));
    document.body.dispatchEvent(new KeyboardEvent('key' + type, {...more,
      code, bubbles: true, cancelable: true, shiftKey: held.has('shift'), ctrlKey: held.has('ctrl'),
      altKey: held.has('alt'), metaKey: held.has('meta'), modifierAltGraph: held.has('altgr'),
      modifierNumLock: held.has('numlock'), modifierCapsLock: held.has('capslock')}));
  }
'''


# Keys while the effect's worker starts, held 700 ms by a prelude, so that
# the page is still loading: (what, events then, events once it runs, whether
# the effect ends). The page's keyboard and the worker's see the same keys.
START_CASES = (
    ('a letter', [('down', 'KeyA', '')], [], True),
    ('Alt+keypad 6 5, Alt up', [('down', 'AltLeft', 'alt'), ('down', 'Numpad6', 'alt numlock'),
                                ('down', 'Numpad5', 'alt numlock'), ('up', 'AltLeft', 'numlock')], [], True),
    ('Alt+keypad 6 5, Alt up once it runs', [('down', 'AltLeft', 'alt'), ('down', 'Numpad6', 'alt numlock'),
                                             ('down', 'Numpad5', 'alt numlock')], [('up', 'AltLeft', 'numlock')], True),
    ('Alt+keypad 2, then 5 6 and Alt up once it runs (0 modulo 256)',
     [('down', 'AltLeft', 'alt'), ('down', 'Numpad2', 'alt numlock')],
     [('down', 'Numpad5', 'alt numlock'), ('down', 'Numpad6', 'alt numlock'), ('up', 'AltLeft', 'numlock')], False),
)
HOLD_START = 'for (const end = performance.now() + 700; performance.now() < end;) {}'
WORKER_MADE = '''
(() => {
  const Made = Worker;
  window.Worker = function (url, options) {
    window.workerMade = true;
    return new Made(url, options);
  };
})();
'''


def check_key_table(args, browser):
    browser.in_effect()
    loaded = False
    for name, events, ends in KEY_CASES:
        if not loaded:
            browser.open('/site/?program=depthface')
            browser.wait_state({'running'})
            loaded = True
        browser.js(DISPATCH_KEYS, events)
        if ends:
            browser.wait_state({'ended'}, seconds=3, after=name)
            loaded = False
        else:
            browser.goes_on(name)
        print(f'{name}: {"ends the effect" if ends else "leaves it running"}')
    # A made-up F11 is no user's gesture, so the browser refuses the switch
    # to fullscreen and says so; anything else on the console is a fault.
    logged = [m for m in browser.console() if 'requestFullscreen' not in m]
    check(not logged, 'the console has:\n  ' + '\n  '.join(logged))

    browser.forget_scripts()
    browser.in_effect(HOLD_START)
    browser.before_each_load(WORKER_MADE)
    for name, starting, running, ends in START_CASES:
        browser.open('/site/?program=depthface')
        deadline = time.monotonic() + 10
        while not browser.js('return !!window.workerMade') and time.monotonic() < deadline:
            time.sleep(0.01)
        state, _ = browser.status()
        check(state == 'loading', f'{name}: the page was {state} when the keys came, not loading')
        browser.js(DISPATCH_KEYS, starting)
        browser.wait_state({'running', 'ended'})
        browser.js(DISPATCH_KEYS, running)
        if ends:
            browser.wait_state({'ended'}, seconds=3, after=name)
        else:
            browser.goes_on(name)
        print(f'while the worker starts, {name}: {"ends the effect" if ends else "leaves it running"}')
    browser.forget_scripts()


def check_calm(args, browser):
    # With less motion asked for, frame 0 waits, still, with one line; a key
    # (or a click) starts the effect, from the frame after, and a key then
    # ends it. A link to a frame is as it always is.
    browser.in_effect()
    browser.viewport(1600, 1200)
    browser.driver.execute_cdp_cmd('Emulation.setEmulatedMedia',
                                   {'features': [{'name': 'prefers-reduced-motion', 'value': 'reduce'}]})
    frame = facecap_frame(args, 'envface', 0)
    for name, start in (('a key', lambda: browser.js(DISPATCH_KEYS, [('down', 'KeyA', '')])),
                        ('a click', lambda: ActionChains(browser.driver).move_to_element(
                            browser.driver.find_element(By.ID, 'screen')).click().perform())):
        browser.open('/site/?program=envface')
        browser.wait_state({'waiting'})
        said = browser.js('return document.getElementById("line").offsetParent && '
                          'document.getElementById("line").textContent')
        check(said == 'mask13: a key, a click or a tap starts it', f'waiting, the page says {said!r}')
        browser.js('document.getElementById("line").hidden = document.getElementById("nav").hidden = true')
        shot = browser.screenshot()
        check(shot == scaled(frame, 5, 6), 'waiting, the picture is not facecap\'s frame 0')
        _, frames = browser.status()
        check(browser.effect('mask13.status.frames') == frames == 1, f'waiting, {frames} frames run, not 1')
        start()
        browser.wait_state({'running'}, after=name)
        browser.goes_on(f'started by {name}')
        browser.js(DISPATCH_KEYS, [('down', 'KeyB', '')])
        browser.wait_state({'ended'}, seconds=3, after=f'started by {name}, then a key')
        print(f'less motion: frame 0 waits, still, till {name} starts the effect; a key then ends it')
    browser.open('/site/?program=envface&frame=90')
    browser.wait_state({'still'})
    browser.js(DISPATCH_KEYS, [('down', 'KeyA', '')])
    check(browser.status()[0] == 'still', 'less motion: a key started a linked still frame')
    browser.driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': []})
    print('less motion: a link to a frame shows that frame, as it always does')
    browser.forget_scripts()
    browser.expect_clean_console()


def check_console(args, browser):
    browser.console()
    browser.open('/site/?program=envface')
    browser.wait_state({'running'})
    time.sleep(1)
    ActionChains(browser.driver).send_keys('x').perform()
    browser.wait_state({'ended'}, seconds=3)
    browser.open('/site/?program=depthface&frame=42')
    browser.wait_state({'still'})
    # A file the HTML asked for that the page does not fetch as it was asked
    # for is warned of three seconds after the load.
    time.sleep(3.5)
    browser.expect_clean_console()
    print('a run, its end and a still frame leave nothing on the console')


def check_failures(args, browser):
    for case, path, script, words in (
            ('no WebAssembly', '/site/?program=litface', 'delete window.WebAssembly;', 'has no WebAssembly'),
            ('no OffscreenCanvas', '/site/?program=litface',
             'delete HTMLCanvasElement.prototype.transferControlToOffscreen;', 'cannot draw from a worker'),
            ('the module missing', '/missing/', None, 'mask13.wasm did not load (404'),
            ('the module broken', '/broken/', None, 'mask13.wasm did not load ('),
            ('the effect\'s script missing', '/noeffect/', None, 'effect.js did not load (404'),
            ('the effect\'s script empty', '/emptyeffect/', None, 'effect.js did not load (it is empty or incomplete)'),
            ('the effect\'s script cut short', '/cuteffect/', None, 'effect.js did not load (SyntaxError)'),
            ('the page\'s script missing', '/nopage/', None, 'page.js did not load'),
            ('the page\'s script empty', '/emptypage/', None, 'page.js did not load'),
            ('the page\'s script cut short', '/cutpage/', None, 'page.js did not load'),
            ('an unknown program', '/site/?program=plasma', None,
             'program=plasma: no such program (envface, litface, depthface)'),
            ('a bad frame number', '/site/?frame=-3', None, 'frame=-3: not a frame number'),
            ('a value for the VGA monitor\'s look', '/site/?crt=yes', None, 'crt=yes: &crt takes no value'),
            ('the look\'s module missing', '/nolook/?crt', None, 'scan_lines.wasm did not load (404'),
            ('a picture longer than the module maps', '/site/?program=litface',
             'Object.defineProperty(window, "devicePixelRatio", {get: () => 100});',
             'a picture 160000 device pixels long is more than the page draws')):
        if script:
            browser.before_each_load(script)
        browser.open(path)
        if 'page.js' in words:  # no script of the page ran: the page has loaded, and that is all
            check(browser.js('return document.readyState') == 'complete' and browser.status()[0] == 'none',
                  f'{case}: the page is {browser.js("return document.readyState")}, "{browser.status()[0]}"')
        else:
            browser.wait_state({'failed'}, after=case)
        browser.forget_scripts()
        shown = browser.js('''const line = document.getElementById("line");
          return [line.offsetParent !== null, line.textContent, line.getClientRects().length,
                  line.offsetHeight <= 2 * parseFloat(getComputedStyle(line).fontSize)]''')
        check(shown[0] and shown[1].startswith('mask13: ') and words in shown[1] and shown[3],
              f'{case}: the page shows {shown}, where one line saying "{words}" belongs')
        print(f'{case}: "{shown[1]}"')
        browser.console()


def check_block_moves(args, browser):
    browser.open('/probe/')
    result = browser.driver.execute_async_script('''
      const done = arguments[arguments.length - 1];
      (async () => {
        const bytes = await (await fetch('move_probe.wasm')).arrayBuffer();
        const e = (await WebAssembly.instantiate(bytes, {})).instance.exports;
        const out = [];
        for (const [name, dst, dstOffset, src, srcOffset, count] of arguments[0]) {
          e.reset();
          const blocks = [e.allocate(0x1000), e.allocate(0x1000)];
          const views = blocks.map(s => new Uint8Array(e.memory.buffer, e.bytes(s), 65536));
          views.forEach((v, b) => v.forEach((_, i) => v[i] = (i * 7 + b * 101 + (i >> 8)) & 255));
          e.move(blocks[dst], dstOffset, blocks[src], srcOffset, count);
          out.push(views.map(v => Array.from(v, c => c.toString(16).padStart(2, '0')).join('')));
        }
        return out;
      })().then(done, e => done(String(e)));
    ''', MOVES)
    check(isinstance(result, list), f'the probe module failed: {result}')
    for (name, dst, dst_offset, src, src_offset, count), (a, b) in zip(MOVES, result):
        blocks = [bytearray((i * 7 + n * 101 + (i >> 8)) & 255 for i in range(65536)) for n in (0, 1)]
        for i in range(count):  # the promise: words in ascending address order
            word = blocks[src][src_offset + 4 * i:src_offset + 4 * i + 4]
            blocks[dst][dst_offset + 4 * i:dst_offset + 4 * i + 4] = word
        for n, got in enumerate((bytes.fromhex(a), bytes.fromhex(b))):
            if got != blocks[n]:
                at = next(i for i in range(65536) if got[i] != blocks[n][i])
                raise Failure(f'{name}: block {n} differs from byte {at} on: {got[at:at + 8].hex()} '
                              f'where {bytes(blocks[n][at:at + 8]).hex()}')
        print(f'{name}: as word by word in ascending order')


# (name, destination block, offset, source block, offset, words)
MOVES = (
    ('the cloud scroll: rows 2..199 up to 0..197', 0, 0, 0, 640, (64000 - 640) // 4),
    ('the background copy: a whole frame to another block', 1, 0, 0, 0, 16000),
    ('one word toward higher addresses, overlapping', 0, 4, 0, 0, 100),
    ('a row down, overlapping', 0, 640, 0, 0, 4000),
    ('one word', 1, 12, 0, 8, 1),
    ('no word', 1, 0, 0, 0, 0),
    ('onto itself', 0, 16, 0, 16, 50),
)


def serve_in_background(root):
    server = serve.make_server(root)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# Copies of the site with one file missing, empty or cut short (to its
# first N bytes): the folder's name, the file and what was done to it.
SITES_WITH_A_FAULT = {
    'missing': ('mask13.wasm', 'missing'), 'broken': ('mask13.wasm', 5000),
    'noeffect': ('effect.js', 'missing'), 'emptyeffect': ('effect.js', 'empty'), 'cuteffect': ('effect.js', 2000),
    'nopage': ('page.js', 'missing'), 'emptypage': ('page.js', 'empty'), 'cutpage': ('page.js', 3000),
    'nolook': ('scan_lines.wasm', 'missing'),
}


def prepare_root(args):
    """The served folder: the site, copies of it with one file at fault, and
    a blank page beside the block-move probe."""
    root = os.path.join(args.work, 'root')
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    os.symlink(os.path.abspath(args.site), os.path.join(root, 'site'))
    os.makedirs(os.path.join(root, 'probe'))
    # Each a copy of the site but for one file: missing, empty or cut short.
    for name, (changed, how) in SITES_WITH_A_FAULT.items():
        os.makedirs(os.path.join(root, name))
        for page in ('index.html', 'page.js', 'effect.js', 'mask13.wasm', 'scan_lines.wasm'):
            with open(os.path.join(args.site, page), 'rb') as original:
                content = original.read()
            if page == changed:
                if how == 'missing':
                    continue
                content = b'' if how == 'empty' else content[:how]
            with open(os.path.join(root, name, page), 'wb') as copy:
                copy.write(content)
    open(os.path.join(root, 'probe', 'index.html'), 'w').write('<!doctype html><title>probe</title>\n')
    shutil.copy(args.probe, os.path.join(root, 'probe', 'move_probe.wasm'))
    return root


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ('--site', '--facecap', '--exit-text', '--probe', '--work', '--reach'):
        parser.add_argument(option, required=True)
    parser.add_argument('check', choices=('frames', 'aspect', 'zoom', 'ratio', 'pacing', 'redraws', 'hidden', 'live', 'calm', 'keys',
                                          'key-table', 'console', 'failures', 'block-moves', 'reach', 'crt'))
    parser.add_argument('program', nargs='?', choices=PROGRAMS)
    args = parser.parse_args()
    if (args.check == 'frames') != (args.program is not None):
        parser.error('a program goes with frames, and only with it')
    os.makedirs(args.work, exist_ok=True)
    if args.check == 'reach':  # no browser
        try:
            check_reach(args)
        except Failure as e:
            print(f'FAILED: {e}', file=sys.stderr)
            return 1
        print('reach: passed')
        return 0
    server = serve_in_background(prepare_root(args))
    started = time.monotonic()
    browser = Browser(f'http://127.0.0.1:{server.server_port}', 1600, 1200)
    try:
        check_function = globals()['check_' + args.check.replace('-', '_')]
        if args.program:
            check_function(args, browser, args.program)
        else:
            check_function(args, browser)
    except Failure as e:
        print(f'FAILED: {e}', file=sys.stderr)
        return 1
    finally:
        browser.close()
        server.shutdown()
    print(f'{args.check}: passed in {time.monotonic() - started:.1f} s')
    return 0


if __name__ == '__main__':
    sys.exit(main())
