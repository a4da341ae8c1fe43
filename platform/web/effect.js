'use strict';
// The effect's own thread: its copy of the module runs the program, paces it
// by the clock at each of this thread's animation callbacks and draws the
// picture on the canvas the page handed over. The page's thread keeps the
// keys, the layout and the text screen, and hears from this one only at
// every fourth picture, so the browser does not run the page's own
// rendering at each.
// Mode 13h timing, the module's: frame n is due n x dots_per_frame / dots_per_ms ms after the first.
let DOTS_PER_MS, DOTS_PER_FRAME;
// More frames due than this at one animation callback is a stall (a busy
// thread, a page shown again): one frame runs and the rest are dropped.
const MOST_DUE = 5;
// The angles come back to 0 after 360 frames, and frame k shows what frame k + 360 does.
const CYCLE = 360;

// What the page shows in window.mask13, sent with every fourth picture and
// at each change of state.
const status = {frames: 0, shown: 0, state: 'loading'};
let module, context, front, origin, first, request, visible = true;
const report = more => postMessage({status, ...more});

// The picture at its size in device pixels by the module's sharp scale, the
// desktop window's: output column i shows frame column a[i], or t[i] / 256
// of it and the rest of b[i] = a[i] + 1 where t[i] < 256; rows likewise.
// Where the rows' map gives each entry to k device rows in a row (a
// whole-number scale: 6 at 1600 x 1200, 9 at 1800 device rows), the canvas
// holds each such row once and the browser shows it k device rows tall, as
// it shows any pixelated image at a whole-number scale: the same picture
// from k times fewer pixels. Columns stay one canvas pixel each: stretched
// across, the canvas costs the browser's compositor more than it saves here.
// A canvas is stretched only with its edges on whole CSS pixels: the browser
// places a stretched canvas by CSS pixels, and a half pixel off shows the
// first device row of each canvas row with the row above.
let extent, w, h, image, pixels, rows, across, down, whole;  // extent: what the canvases were made for; w x h: the back
const gcd = (a, b) => b ? gcd(b, a % b) : a;
function axis(from, to, repeat) {
  const at = module.map_axis(from, to), buffer = module.memory.buffer;
  if (!at) throw Error(`a picture ${to} device pixels long is more than the page draws`);
  let a = new Int16Array(buffer, at, to), t = new Uint16Array(buffer, at + 2 * to, to), k = repeat ? 0 : 1;
  // k: the greatest common divisor of the lengths of the runs of equal entries.
  for (let i = 0, run = 1; repeat && i < to; ++i, ++run) {
    if (i + 1 < to && a[i + 1] === a[i] && t[i + 1] === t[i]) continue;
    k = gcd(run, k);
    run = 0;
  }
  a = a.filter((_, i) => i % k === 0);
  t = t.filter((_, i) => i % k === 0);
  to /= k;
  const b = a.map((c, i) => c + (t[i] < 256));
  // span(c0, c1): the canvas pixels that show frame pixels c0 to c1 - 1,
  // since[c0] to upto[c1] - 1; none when only frame pixels past the last
  // shown changed.
  const since = new Int32Array(from + 1), upto = new Int32Array(from + 1);
  for (let c = 0, i = 0, j = 0; c <= from; ++c) {
    while (i < to && b[i] < c) ++i;
    while (j < to && a[j] < c) ++j;
    since[c] = i;
    upto[c] = j;
  }
  return {a, b, t, k, span: (c0, c1) => [since[c0], upto[c1]]};
}
// The clouds never change. What does over the program's cycle is its reach,
// which a second copy of the module finds at the start by running the cycle
// once. The canvas of the whole picture (the back) is drawn whole at the
// start and at a new size; each picture after goes to a second canvas over
// it (the front) that covers only the reach, so that at each picture the
// browser copies and composites that much, not the whole.
let reach, box;  // reach: frame pixels x0, y0, x1, y1, or null; box: the front's x, y, w, h on the back
function findReach(compiled, program) {
  const scout = new WebAssembly.Instance(compiled, {}).exports;
  let x0 = 320, y0 = 200, x1 = 0, y1 = 0;
  scout.start(program);
  for (let k = 0; k <= CYCLE; ++k) {
    scout.frame();
    scout.picture();
    const changed = new Uint16Array(scout.memory.buffer, scout.changed(), 400);
    for (let y = 0; k && y < 200; ++y) {  // the first picture differs in all
      if (changed[2 * y] >= changed[2 * y + 1]) continue;
      [x0, x1] = [Math.min(x0, changed[2 * y]), Math.max(x1, changed[2 * y + 1])];
      [y0, y1] = [Math.min(y0, y), Math.max(y1, y + 1)];
    }
  }
  return x0 < x1 ? [x0, y0, x1, y1] : null;
}

// The 4:3 area the page worked out, in device pixels (x, y, w, h), the
// device pixels to a CSS pixel, and the number of the page's question. The
// page places the front where the answer says, in device pixels from the
// area's corner: with its edges on whole CSS pixels, so only where those are
// whole device pixels too; elsewhere all of the picture goes to the back,
// unstretched. An area only moved needs no new drawing.
function size(area) {
  const [, , aw, ah, r, asked] = area, onCssPixels = r % 1 === 0 && area.slice(0, 4).every(v => v % r === 0);
  if ([aw, ah, r, onCssPixels] + '' !== extent) redraw(aw, ah, r, onCssPixels);
  postMessage({front: {asked, spot: box && [box[0], box[1] * down.k, box[2], box[3] * down.k]}});
}
function redraw(aw, ah, r, onCssPixels) {
  extent = [aw, ah, r, onCssPixels] + '';
  across = axis(320, aw, false);
  down = axis(200, ah, onCssPixels);
  context.canvas.width = w = across.a.length;
  context.canvas.height = h = down.a.length;
  box = null;
  if (reach && onCssPixels) {  // the reach, out to whole CSS pixels: steps of r columns and of s canvas rows
    const [l, rt] = across.span(reach[0], reach[2]), [t, b] = down.span(reach[1], reach[3]), s = r / gcd(down.k, r);
    const out = (v0, v1, step) => [v0 - v0 % step, v1 + (step - v1 % step) % step];
    if (l < rt && t < b) {
      const [x0, x1] = out(l, rt, r), [y0, y1] = out(t, b, s);
      box = [x0, y0, x1 - x0, y1 - y0];
      [front.canvas.width, front.canvas.height] = box.slice(2);
    }
  }
  image = new ImageData(w, h);
  pixels = new Uint32Array(image.data.buffer);
  rows = new Uint32Array(200 * w);
  whole = true;
  if (/^(running|still)$/.test(status.state)) show();
}

// t / 256 of p and the rest of q, byte by byte.
const mix = (p, q, t) => ((p & 0xff00ff) * t + (q & 0xff00ff) * (256 - t) >>> 8 & 0xff00ff) |
  ((p >>> 8 & 0xff00ff) * t + (q >>> 8 & 0xff00ff) * (256 - t) & 0xff00ff00);

// Only what changed is drawn again: rows keeps each frame row scaled across,
// pixels the picture; the front gets the rectangle around what changed, and
// the back too where it is not all inside the front (the whole picture).
// changedFrom[y] to changedTo[y] - 1: the output columns that frame row y changed.
const changedFrom = new Int32Array(200), changedTo = new Int32Array(200);
function show() {
  const buffer = module.memory.buffer, frame = new Uint32Array(buffer, module.picture(), 64000);
  const changed = new Uint16Array(buffer, module.changed(), 400), {a, b, t} = across;
  // Each frame row, across where it changed.
  for (let y = 0; y < 200; ++y) {
    const c0 = whole ? 0 : changed[2 * y], c1 = whole ? 320 : changed[2 * y + 1];
    let [l, r] = c0 < c1 ? across.span(c0, c1) : [w, 0];
    if (l >= r) [l, r] = [w, 0];  // changed only where nothing shows it
    changedFrom[y] = l;
    changedTo[y] = r;
    for (let x = l, at = y * w, f = y * 320; x < r; ++x)
      rows[at + x] = t[x] < 256 ? mix(frame[f + a[x]], frame[f + b[x]], t[x]) : frame[f + a[x]];
  }
  whole = false;
  // Each output row, one frame row or a mix of two, where either changed.
  let left = w, right = 0, top = h, bottom = 0;
  for (let y = 0; y < h; ++y) {
    const p = down.a[y] * w, q = down.b[y] * w, v = down.t[y], at = y * w;
    const l = Math.min(changedFrom[down.a[y]], changedFrom[down.b[y]]);
    const r = Math.max(changedTo[down.a[y]], changedTo[down.b[y]]);
    if (l >= r) continue;
    if (v > 255) pixels.set(rows.subarray(p + l, p + r), at + l);
    else for (let x = l; x < r; ++x) pixels[at + x] = mix(rows[p + x], rows[q + x], v);
    if (top === h) top = y;
    bottom = y + 1;
    left = Math.min(left, l);
    right = Math.max(right, r);
  }
  if (left >= right) return;
  const [fx, fy, fw, fh] = box || [w, h, 0, 0];
  if (left < fx || top < fy || right > fx + fw || bottom > fy + fh)
    context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
  if (box) front.putImageData(image, -fx, -fy, left, top, right - left, bottom - top);
  if (++status.shown % 4 === 0) report();
}

// Each animation callback runs the frames that are due by the clock, so the
// effect keeps the 70.086 frames a second it had in mode 13h whatever the
// display's rate; the newest is shown.
function tick(now) {
  request = undefined;
  if (status.state !== 'running') return;
  schedule();
  if (origin === undefined) {
    origin = now;
    first = status.frames;
  }
  let due = first + Math.floor((now - origin) * DOTS_PER_MS / DOTS_PER_FRAME) + 1 - status.frames, end = 0;
  if (due > MOST_DUE) {  // from here on, frames are due on a grid that starts now
    origin = now;
    first = status.frames;
    due = 1;
  }
  if (due < 1) return;
  while (due-- > 0 && !end) {
    end = module.frame();
    ++status.frames;
  }
  show();
  if (end) finish();
}

// A callback while the effect runs and the page is in sight.
function schedule() {
  if (status.state === 'running' && visible && !request) request = requestAnimationFrame(tick);
}

// Shut-down: the exit text goes to the page, which shows it as the text screen did.
function finish() {
  module.end();
  status.state = 'ended';
  cancelAnimationFrame(request);
  report({text: new Uint8Array(module.memory.buffer, module.text(), module.text_length()).slice()});
}

// The page's messages: the start (the compiled module, the program, a still
// frame's number or null, the back and the front and the area's size), a
// new size, a key, a click, and whether the page is in sight.
function start({module: compiled, program, still, canvas, over, area}) {
  module = new WebAssembly.Instance(compiled, {}).exports;
  DOTS_PER_MS = module.dots_per_ms();
  DOTS_PER_FRAME = module.dots_per_frame();
  context = canvas.getContext('2d', {alpha: false});
  front = over.getContext('2d', {alpha: false});
  if (!module.start(program)) {
    const line = new Uint8Array(module.memory.buffer, module.line());
    return postMessage({refused: line.slice(0, line.indexOf(0))});
  }
  reach = still === null ? findReach(compiled, program) : null;  // a still frame has nothing to change
  size(area);
  if (still !== null) {
    for (status.frames = 0; status.frames <= still % CYCLE; ++status.frames) module.frame();
    show();
    status.state = 'still';
  } else {
    status.state = 'running';
    schedule();
  }
  report();
}
const heard = {
  start,
  size,
  key: ([down, ...key]) => down ? module.key_down(...key) : module.key_up(...key),
  press: () => module.press(),
  // Hidden, no callback; shown again, frames due on a new grid, as after a stall.
  visible(now) {
    visible = now;
    cancelAnimationFrame(request);
    request = origin = undefined;
    schedule();
  },
};
onmessage = ({data}) => {
  try {
    for (const name in data) heard[name]?.(data[name]);
  } catch (e) {
    postMessage({failed: String(e?.message || e)});
  }
};
