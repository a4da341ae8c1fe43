#!/usr/bin/python3
"""How long the page takes to its first picture, in Debian's headless Chromium.

  /usr/bin/python3 bench/web_first_frame.py --site build/site [--runs 5] [--size 960x720]
      [--network loopback|'Fast 3G' ...] [PROGRAM]

The page is served from --site on 127.0.0.1 by the page's own server. For
each network (loopback, and Chromium's "Fast 3G" profile through the DevTools
protocol: 562.5 ms latency, 180 KB/s each way) and each cache (cold: the
browser's cache cleared before each load; warm: loaded once before, the
server answering with 304s), it loads the page --runs times and prints the
median (and range) of each step, in ms from navigation start:
  HTML          the page's HTML in (its response's end)
  page.js       page.js in
  module        mask13.wasm in
  effect.js     effect.js in (the worker's script, which page.js fetches)
  compiled      WebAssembly.compile done (page.js's own copy)
  worker        the effect's worker running (its first message)
  callback      the worker's first animation callback
  drawn         the first picture handed to a canvas (putImageData done)
The steps inside the worker are read by a prelude run before the worker's
own script, as the web tests do; it wraps requestAnimationFrame and
putImageData and says when each first ran, on the page's clock.
"""
import argparse
import json
import os
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'platform', 'web'))
import serve  # noqa: E402  (the page's own server)

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    sys.exit('web_first_frame: Debian\'s python3-selenium is needed (run with /usr/bin/python3)')

FAST_3G = {'offline': False, 'latency': 562.5, 'downloadThroughput': 180 * 1024, 'uploadThroughput': 180 * 1024}
LOOPBACK = {'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1}

# Run in the page before its scripts: the time compile settles, and each
# worker made runs PRELUDE first, which reports the worker's first steps.
HOOK = '''
(() => {
  const t = window.firstFrame = {};
  const compile = WebAssembly.compile;
  WebAssembly.compile = function () {
    return compile.apply(this, arguments).then(m => (t.compiled ??= performance.now(), m));
  };
  const Made = Worker, prelude = %s;
  window.Worker = function (url, options) {
    const source = prelude.replace('%%f', performance.timeOrigin) + `;importScripts(${JSON.stringify(new URL(url, location.href).href)});`;
    const w = new Made(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})), options);
    w.addEventListener('message', e => {
      t.worker ??= performance.now();
      if (e.data?.firstFrame) Object.assign(t, e.data.firstFrame);
    });
    return w;
  };
})();
'''
PRELUDE = '''
(() => {
  const skew = performance.timeOrigin - %f, said = {}, tell = (name) => {
    if (said[name] !== undefined) return;
    said[name] = performance.now() + skew;
    postMessage({firstFrame: {[name]: said[name]}});
  };
  const ask = requestAnimationFrame;
  self.requestAnimationFrame = f => ask(now => (tell('callback'), f(now)));
  const put = OffscreenCanvasRenderingContext2D.prototype.putImageData;
  OffscreenCanvasRenderingContext2D.prototype.putImageData = function () {
    const r = put.apply(this, arguments);
    tell('drawn');
    return r;
  };
})();
'''
STEPS = ('HTML', 'page.js', 'module', 'effect.js', 'compiled', 'worker', 'callback', 'drawn')


def serve_in_background(site):
    server = serve.make_server(site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ('--headless=new', '--hide-scrollbars', '--no-first-run', '--disable-extensions', '--mute-audio',
                 f'--window-size={width},{height}'):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')  # Chromium's sandbox refuses to run as root
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                           {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
    driver.execute_cdp_cmd('Network.enable', {})
    return driver


def one_load(driver, url):
    """The steps of one load, in ms from navigation start."""
    driver.get('about:blank')
    driver.get(url)
    deadline = time.monotonic() + 30
    while True:
        got = driver.execute_script('''
            const t = window.firstFrame || {}, nav = performance.getEntriesByType('navigation')[0];
            if (t.drawn === undefined) return null;
            const end = name => performance.getEntriesByType('resource').find(e => e.name.endsWith('/' + name))?.responseEnd;
            return {'HTML': nav.responseEnd, 'page.js': end('page.js'), 'module': end('mask13.wasm'),
                    'effect.js': end('effect.js'), ...t};''')
        if got:
            return got
        if time.monotonic() > deadline:
            sys.exit(f'web_first_frame: no picture drawn at {url} in 30 s')
        time.sleep(0.02)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--site', required=True)
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--size', default='960x720')
    parser.add_argument('--network', choices=('loopback', 'Fast 3G'), action='append',
                        help='only this network (may be given twice); both by default')
    parser.add_argument('program', nargs='?', default='litface')
    args = parser.parse_args()
    width, height = map(int, args.size.split('x'))
    server = serve_in_background(args.site)
    url = f'http://127.0.0.1:{server.server_port}/?program={args.program}'
    print(f'{args.program} at {width} x {height}, {args.runs} runs each; load: {os.getloadavg()}')
    print('median (min-max) ms from navigation start')
    print('| network | cache | ' + ' | '.join(STEPS) + ' |')
    print('|---|---|' + '---|' * len(STEPS))
    for network, conditions in (('loopback', LOOPBACK), ('Fast 3G', FAST_3G)):
        if args.network and network not in args.network:
            continue
        for cache in ('cold', 'warm'):
            driver = browser(width, height)
            try:
                driver.execute_cdp_cmd('Network.emulateNetworkConditions', conditions)
                driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                       {'source': HOOK % json.dumps(PRELUDE)})
                runs = []
                if cache == 'warm':
                    one_load(driver, url)
                for _ in range(args.runs):
                    if cache == 'cold':
                        driver.execute_cdp_cmd('Network.clearBrowserCache', {})
                    runs.append(one_load(driver, url))
            finally:
                driver.quit()
            cells = []
            for step in STEPS:
                values = [r.get(step) for r in runs if r.get(step) is not None]
                cells.append(f'{statistics.median(values):.0f} ({min(values):.0f}–{max(values):.0f})'
                             if values else '-')
            print(f'| {network} | {cache} | ' + ' | '.join(cells) + ' |', flush=True)
    server.shutdown()
    print(f'load: {os.getloadavg()}')


if __name__ == '__main__':
    main()
