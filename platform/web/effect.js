'use strict';
// The effect's own thread: its copy of the module runs the program, paces it
// by the clock at each of this thread's animation callbacks and draws the
// picture on the canvases the page handed over. The page's thread keeps the
// keys (it hands over only the keystrokes, as presses), the layout and the
// text screen, and hears from this one only at every fourth picture, so the
// browser does not run the page's own rendering at each.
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
// back, front: the two canvases' contexts; origin, firstFrame: the clock's
// time and the frame number from which frames are due.
// ahead: the frames run before the clock started (the first picture's).
let module, back, front, origin, firstFrame, ahead = 0, request, visible = true;
const report = more => postMessage({status, ...more});

// The picture at its size in device pixels by the module's sharp scale, the
// desktop window's: output column i shows frame column source[i], or
// weight[i] / 256 of it and the rest of next[i] = source[i] + 1 where
// weight[i] < 256; rows likewise.
// Where the rows' map gives each entry to k device rows in a row (a
// whole-number scale: 6 at 1600 x 1200, 9 at 1800 device rows), the canvas
// holds each such row once and the browser shows it k device rows tall, as
// it shows any pixelated image at a whole-number scale: the same picture
// from k times fewer pixels. Columns stay one canvas pixel each: stretched
// across, the canvas costs the browser's compositor more than it saves here.
// A canvas is stretched only with its edges on whole CSS pixels: laid out
// by CSS pixels, a stretched canvas half a pixel off showed the first device
// row of each canvas row with the row above. (The page now places each
// canvas by a transform in device pixels; the rule is kept as measured.)
// madeFor: the size the canvases were made for; backWidth x backHeight: the
// back canvas; image and pixels: the picture at that size; scaledRows: each
// frame row scaled across; columnMap, rowMap: the two axes' maps;
// drawWhole: the next picture is drawn whole, not only where it changed.
let madeFor, backWidth, backHeight, image, pixels, scaledRows, columnMap, rowMap, drawWhole;
const gcd = (a, b) => b ? gcd(b, a % b) : a;
// maps: the module that maps the axis, the main one or the look's.
function axis(from, to, stretchRuns, maps = module) {
  const at = maps.map_axis(from, to), buffer = maps.memory.buffer;
  if (!at) throw Error(`a picture ${to} device pixels long is more than the page draws`);
  let source = new Int16Array(buffer, at, to), weight = new Uint16Array(buffer, at + 2 * to, to);
  // repeat: the greatest common divisor of the lengths of the runs of equal entries.
  let repeat = stretchRuns ? 0 : 1;
  for (let i = 0, run = 1; stretchRuns && i < to; ++i, ++run) {
    if (i + 1 < to && source[i + 1] === source[i] && weight[i + 1] === weight[i]) continue;
    repeat = gcd(run, repeat);
    run = 0;
  }
  source = source.filter((_, i) => i % repeat === 0);
  weight = weight.filter((_, i) => i % repeat === 0);
  to /= repeat;
  const next = source.map((c, i) => c + (weight[i] < 256));
  // span(c0, c1): the canvas pixels that show frame pixels c0 to c1 - 1,
  // since[c0] to upto[c1] - 1; none when only frame pixels past the last
  // shown changed.
  const since = new Int32Array(from + 1), upto = new Int32Array(from + 1);
  for (let c = 0, i = 0, j = 0; c <= from; ++c) {
    while (i < to && next[i] < c) ++i;
    while (j < to && source[j] < c) ++j;
    since[c] = i;
    upto[c] = j;
  }
  return {source, next, weight, repeat, span: (c0, c1) => [since[c0], upto[c1]]};
}
// The clouds never change. What does over the program's cycle is its reach,
// which the build found by running the cycle once and baked in here as
// REACH[program] (frame pixels x0, y0, x1, y1, or null). The canvas of the
// whole picture (the back) is drawn whole at the start and at a new size;
// each picture after goes to a second canvas over it (the front) that covers
// only the reach, so that at each picture the browser copies and composites
// that much, not the whole.
// scan: the VGA monitor's look's module, where the page asked for it;
// scanning: where its picture is, while the picture has the look;
// toldSharp: how often the picture was too short for it.
let scan, scanning, toldSharp = 0;
let reach, frontBox;  // reach: the program's, or null for a still frame; frontBox: the front's x, y, w, h on the back

// The 4:3 area the page worked out, in device pixels (x, y, w, h), the
// device pixels to a CSS pixel, and the number of the page's question. The
// page places the front where the answer says, in device pixels from the
// area's corner: with its edges on whole CSS pixels, so only where those are
// whole device pixels too; elsewhere all of the picture goes to the back,
// unstretched. An area only moved needs no new drawing.
let lastArea;
function size(area) {
  lastArea = area;
  const [, , areaWidth, areaHeight, ratio, question] = area;
  const onCssPixels = ratio % 1 === 0 && area.slice(0, 4).every(v => v % ratio === 0);
  if ([areaWidth, areaHeight, ratio, onCssPixels] + '' !== madeFor) redraw(areaWidth, areaHeight, ratio, onCssPixels);
  const spot = frontBox && [frontBox[0], frontBox[1] * rowMap.repeat, frontBox[2], frontBox[3] * rowMap.repeat];
  postMessage({front: {asked: question, spot}});
}
function redraw(areaWidth, areaHeight, ratio, onCssPixels) {
  madeFor = [areaWidth, areaHeight, ratio, onCssPixels] + '';
  columnMap = axis(320, areaWidth, false);
  // The look needs 800 rows; on fewer the picture is sharp, and the console says so once.
  scanning = scan && scan.look(areaWidth, areaHeight);
  if (scan && !scanning && !toldSharp++)
    console.warn(`mask13: &crt: the picture is ${areaHeight} rows tall, and its 400 scan lines need at least 800: it is drawn sharp`);
  rowMap = axis(200, areaHeight, onCssPixels && !scanning, scanning ? scan : module);
  back.canvas.width = backWidth = columnMap.source.length;
  back.canvas.height = backHeight = rowMap.source.length;
  frontBox = null;
  if (reach && onCssPixels) {
    // The reach, out to whole CSS pixels: steps of `ratio` columns and of `rowStep` canvas rows.
    const [left, right] = columnMap.span(reach[0], reach[2]), [top, bottom] = rowMap.span(reach[1], reach[3]);
    const rowStep = ratio / gcd(rowMap.repeat, ratio);
    const out = (v0, v1, step) => [v0 - v0 % step, v1 + (step - v1 % step) % step];
    if (left < right && top < bottom) {
      const [x0, x1] = out(left, right, ratio), [y0, y1] = out(top, bottom, rowStep);
      frontBox = [x0, y0, x1 - x0, y1 - y0];
      [front.canvas.width, front.canvas.height] = frontBox.slice(2);
    }
  }
  image = scanning ? new ImageData(new Uint8ClampedArray(scan.memory.buffer, scanning, 4 * backWidth * backHeight), backWidth)
    : new ImageData(backWidth, backHeight);
  pixels = new Uint32Array(image.data.buffer);
  scaledRows = new Uint32Array(200 * backWidth);
  drawWhole = true;
  if (/^(running|still)$/.test(status.state)) show();
}

// share / 256 of colour p and the rest of q, byte by byte: the first and
// third bytes (BYTES_0_2), then the second and fourth.
const BYTES_0_2 = 0xff00ff;
const mix = (p, q, share) => ((p & BYTES_0_2) * share + (q & BYTES_0_2) * (256 - share) >>> 8 & BYTES_0_2) |
  ((p >>> 8 & BYTES_0_2) * share + (q >>> 8 & BYTES_0_2) * (256 - share) & ~BYTES_0_2);

// Only what changed is drawn again: scaledRows keeps each frame row scaled
// across, pixels the picture; the front gets the rectangle around what
// changed, and the back too where it is not all inside the front (the whole
// picture). changedFrom[y] to changedTo[y] - 1: the output columns that
// frame row y changed.
const changedFrom = new Int32Array(200), changedTo = new Int32Array(200), {min, max} = Math;
function show() {
  const buffer = module.memory.buffer, frame = new Uint32Array(buffer, module.picture(), 64000);
  const changed = new Uint16Array(buffer, module.changed(), 400), {source, next, weight} = columnMap;
  if (scanning) new Uint32Array(scan.memory.buffer, scan.frame(), 64000).set(frame);
  // Each frame row, across where it changed.
  for (let y = 0; y < 200; ++y) {
    const c0 = drawWhole ? 0 : changed[2 * y], c1 = drawWhole ? 320 : changed[2 * y + 1];
    let [from, to] = c0 < c1 ? columnMap.span(c0, c1) : [backWidth, 0];
    if (from >= to) [from, to] = [backWidth, 0];  // changed only where nothing shows it
    changedFrom[y] = from;
    changedTo[y] = to;
    for (let x = from, at = y * backWidth, f = y * 320; !scanning && x < to; ++x)
      scaledRows[at + x] = weight[x] < 256 ? mix(frame[f + source[x]], frame[f + next[x]], weight[x]) : frame[f + source[x]];
  }
  drawWhole = false;
  // Each output row, one frame row or a mix of two, where either changed.
  let left = backWidth, right = 0, top = backHeight, bottom = 0;
  for (let y = 0; y < backHeight; ++y) {
    const row = rowMap.source[y], nextRow = rowMap.next[y], share = rowMap.weight[y], at = y * backWidth;
    const p = row * backWidth, q = nextRow * backWidth;
    const from = min(changedFrom[row], changedFrom[nextRow]), to = max(changedTo[row], changedTo[nextRow]);
    if (from >= to) continue;
    if (scanning) scan.row(y, from, to);
    else if (share > 255) pixels.set(scaledRows.subarray(p + from, p + to), at + from);
    else for (let x = from; x < to; ++x) pixels[at + x] = mix(scaledRows[p + x], scaledRows[q + x], share);
    if (top === backHeight) top = y;
    bottom = y + 1;
    left = min(left, from);
    right = max(right, to);
  }
  if (left >= right) return;
  const [fx, fy, fw, fh] = frontBox || [backWidth, backHeight, 0, 0];
  if (left < fx || top < fy || right > fx + fw || bottom > fy + fh)
    back.putImageData(image, 0, 0, left, top, right - left, bottom - top);
  if (frontBox) front.putImageData(image, -fx, -fy, left, top, right - left, bottom - top);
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
    firstFrame = status.frames - ahead;
    ahead = 0;
  }
  let due = firstFrame + Math.floor((now - origin) * DOTS_PER_MS / DOTS_PER_FRAME) + 1 - status.frames;
  if (due > MOST_DUE) {  // from here on, frames are due on a grid that starts now
    origin = now;
    firstFrame = status.frames;
    due = 1;
  }
  if (due > 0) run(due);
}

// Up to n frames, till one ends the effect; the newest is shown.
function run(n) {
  let ended = 0;
  while (n-- > 0 && !ended) {
    ended = module.frame();
    ++status.frames;
  }
  show();
  if (ended) finish();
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

// The page's messages: the start (the compiled module, the look's or none, the program, a still
// frame's number or null, whether that frame waits for the page to start
// the effect, the back and the front and the area's size), a new size, a
// keystroke or a click, the start of a waiting effect, and whether the page
// is in sight.
function start({module: compiled, look, program, still, waiting, canvas, over, area}) {
  const instance = code => new WebAssembly.Instance(code, {}).exports;
  module = instance(compiled);
  scan = look && instance(look);
  DOTS_PER_MS = module.dots_per_ms();
  DOTS_PER_FRAME = module.dots_per_frame();
  [back, front] = [canvas, over].map(c => c.getContext('2d', {alpha: false}));
  if (!module.start(program)) {
    const line = new Uint8Array(module.memory.buffer, module.line());
    return postMessage({refused: line.slice(0, line.indexOf(0))});
  }
  reach = still === null ? REACH[program] : null;  // a still frame has nothing to change
  size(area);
  if (still !== null) {
    for (status.frames = 0; status.frames <= still % CYCLE; ++status.frames) module.frame();
    show();
    status.state = waiting ? 'waiting' : 'still';
    // Frame 0 waits for the page to start the effect from it: then, with
    // the reach, the picture is drawn again over the back and the front.
    heard.run = () => {
      if (status.state !== 'waiting') return;
      reach = REACH[program];
      madeFor = undefined;
      status.state = 'running';
      size(lastArea);
      schedule();
      report();
    };
  } else {
    // The first picture at once, not at the first callback: that callback
    // starts the clock with the first frame counted as run.
    status.state = 'running';
    ahead = 1;
    run(1);
    schedule();
  }
  report();
}
const heard = {
  start,
  size,
  press: () => module.press(),
  // Hidden, no callback; shown again, frames due on a new grid, as after a stall.
  visible(now) {
    visible = now;
    cancelAnimationFrame(request);
    request = origin = undefined;
    schedule();
  },
};
// What the effect's thread is doing, for anyone who looks (the tests): the
// state it tells the page, and its axis maps.
self.mask13 = {status, axis};
onmessage = ({data}) => {
  try {
    for (const name in data) heard[name]?.(data[name]);
  } catch (e) {
    postMessage({failed: String(e?.message || e)});
  }
};
