'use strict';
// The page's thread: the keys, the layout, the text screen and the one line
// of a failure. The effect runs and draws in a thread of its own (effect.js),
// on a second copy of the module; this one reads the keys as the BIOS does,
// so that a key's own meaning in the browser is kept or dropped at once.
// The PC keyboard's scan code for each KeyboardEvent.code: set 1 from 01h in
// order ("-" none), then the E0 keys by code and scan code (256 + scan).
// What the keys mean is the module's BIOS keyboard's.
const SCANS = new Map([['NumpadEqual', 0x0d], ['Pause', 0x145]]);
('Escape Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 Digit0 Minus Equal Backspace Tab KeyQ KeyW ' +
 'KeyE KeyR KeyT KeyY KeyU KeyI KeyO KeyP BracketLeft BracketRight Enter ControlLeft KeyA KeyS KeyD KeyF KeyG KeyH ' +
 'KeyJ KeyK KeyL Semicolon Quote Backquote ShiftLeft Backslash KeyZ KeyX KeyC KeyV KeyB KeyN KeyM Comma Period Slash ' +
 'ShiftRight NumpadMultiply AltLeft Space CapsLock F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 NumLock ScrollLock Numpad7 Numpad8 ' +
 'Numpad9 NumpadSubtract Numpad4 Numpad5 Numpad6 NumpadAdd Numpad1 Numpad2 Numpad3 Numpad0 NumpadDecimal - - ' +
 'IntlBackslash F11 F12').split(' ').forEach((code, i) => SCANS.set(code, i + 1));
('NumpadEnter 1c ControlRight 1d NumpadDivide 35 PrintScreen 37 AltRight 38 Home 47 ArrowUp 48 PageUp 49 ' +
 'ArrowLeft 4b ArrowRight 4d End 4f ArrowDown 50 PageDown 51 Insert 52 Delete 53 MetaLeft 5b MetaRight 5c ' +
 'ContextMenu 5d').replace(/(\w+) (\w+)/g, (_, code, scan) => SCANS.set(code, 256 + parseInt(scan, 16)));
// The shift state the BIOS keeps, as the module takes it: Shift 1, Ctrl 2,
// Alt (or AltGr) 4, Num Lock 8, Caps Lock 16, a Windows key 32.
const modifiers = e => e.shiftKey | e.ctrlKey << 1 | (e.altKey || e.getModifierState('AltGraph')) << 2 |
  e.getModifierState('NumLock') << 3 | e.getModifierState('CapsLock') << 4 | e.metaKey << 5;
const KEYSTROKE = 2, ALT_DIGIT = 3, FULLSCREEN = 4;  // what key_down returns

const $ = id => document.getElementById(id);
const canvas = $('screen'), front = $('front'), line = $('line'), nav = $('nav');

// What the page is doing, for anyone who looks: the program, the frames run
// and pictures drawn (as the effect's thread last said), the state (loading,
// running, still, ended or failed).
const status = window.mask13 = {program: '', frames: 0, shown: 0, state: 'loading'};
let module, effect, pending = false, hintTimer, shape = [], asked = 0, spot = null;

function fail(text) {
  effect?.terminate();
  status.state = 'failed';
  canvas.hidden = front.hidden = $('dos').hidden = true;
  line.textContent = 'mask13: ' + text;
  line.hidden = false;
  clearTimeout(hintTimer);
  nav.classList.add('shown');
}
addEventListener('error', e => fail(e.message));
addEventListener('unhandledrejection', e => fail(String(e.reason)));

const cp437 = bytes => Array.from(bytes, c => String.fromCharCode(module.cp437(c))).join('');
function cString(address) {
  const bytes = new Uint8Array(module.memory.buffer, address);
  return cp437(bytes.subarray(0, bytes.indexOf(0)));
}

// The picture at a VGA monitor's 4:3, centred, the rest black, in device
// pixels: where it goes is the module's rule, the desktop window's, and the
// effect's thread draws it at that size. The front, over the part of it
// that changes, is where the effect last said (spot: x, y, w and h from the
// picture's corner, and the picture's w and h it was for), in device
// pixels; at a new size, till the effect answers, it is stretched with the
// back, as both were drawn.
function place(element, [x, y, w, h]) {
  const r = shape[4];
  Object.assign(element.style, {left: x / r + 'px', top: y / r + 'px', width: w / r + 'px', height: h / r + 'px'});
}
function placeFront() {
  if (spot) {
    const [x, y, w, h] = shape, sx = w / spot[4], sy = h / spot[5];
    place(front, [x + spot[0] * sx, y + spot[1] * sy, spot[2] * sx, spot[3] * sy]);
  }
  front.hidden = !spot || canvas.hidden;
}
function area() {
  const r = devicePixelRatio || 1, W = Math.round(innerWidth * r), H = Math.round(innerHeight * r);
  shape = [...new Int32Array(module.memory.buffer, module.fit(W, H), 4), r];
  place(canvas, shape);
  placeFront();
  return [...shape, ++asked];
}
addEventListener('resize', () => status.state !== 'failed' && effect?.postMessage({size: area()}));
addEventListener('visibilitychange', () => effect?.postMessage({visible: !document.hidden}));

// What the effect's thread says: where it is, its exit text at the end, why
// the program refused to start or the page cannot draw.
function heard({data}) {
  if ('failed' in data) return fail(data.failed);
  if (data.refused) return fail(cp437(data.refused));
  if (data.front?.asked === asked) {  // the answer to the newest question, not to an older size's
    spot = data.front.spot && [...data.front.spot, shape[2], shape[3]];
    placeFront();
  }
  Object.assign(status, data.status);
  if (pending && status.state === 'running') effect.postMessage({press: (pending = false, 1)});
  if (data.text) finish(data.text);
}

// Shut-down: the picture goes, the exit text appears as the text screen showed it.
function finish(text) {
  canvas.hidden = front.hidden = true;
  nav.classList.remove('shown');
  $('text').textContent = cp437(text).replace(/\r\n/g, '\n');
  $('dos').hidden = false;
}

// Once the worker is made, a click goes to it, which takes it after the
// start; before, it waits for the start.
function press() {
  if (effect && /^(loading|running)$/.test(status.state)) effect.postMessage({press: 1});
  else if (status.state === 'loading') pending = true;
}

function toggleFullscreen() {
  const d = document, e = d.documentElement;
  if (d.fullscreenElement) d.exitFullscreen().catch(() => {});
  else if (e.requestFullscreen) e.requestFullscreen().catch(() => {});
}

// Each key goes to the effect's BIOS keyboard, and to this one, which says
// at once what the key is: a keystroke ends the effect. Both see the same
// keys: the worker is made as soon as this module is, and takes each key
// after the start, even one pressed while it starts.
function key(e, down) {
  const scan = SCANS.get(e.code);
  if (!module || scan === undefined || !/^(loading|running)$/.test(status.state)) return;
  const k = [scan & 255, scan >> 8, modifiers(e)];
  effect?.postMessage({key: [down, ...k, e.repeat]});
  if (!down) return module.key_up(...k);
  const kind = module.key_down(...k, e.repeat);
  if (kind === FULLSCREEN) toggleFullscreen();
  if (kind === FULLSCREEN || kind === ALT_DIGIT || (kind === KEYSTROKE && !e.ctrlKey && !e.metaKey)) e.preventDefault();
}
addEventListener('keydown', e => key(e, true));
addEventListener('keyup', e => key(e, false));
// A click or a tap ends the effect too, except on a link.
addEventListener('pointerdown', e => {
  if (!e.target.closest('a')) press();
});

// The links to the three programs show while the pointer moves.
function hint() {
  nav.classList.add('shown');
  clearTimeout(hintTimer);
  hintTimer = setTimeout(() => nav.classList.remove('shown'), 2500);
}
addEventListener('pointermove', () => status.state === 'running' && hint());

async function main() {
  const query = new URLSearchParams(location.search), wanted = query.get('program') || 'litface';
  const still = query.get('frame');
  if (still !== null && !/^\d{1,9}$/.test(still)) return fail(`frame=${still}: not a frame number`);
  if (typeof WebAssembly !== 'object') return fail('this browser has no WebAssembly, which the effect runs on');
  if (location.protocol === 'file:') return fail('the page needs a web server (scripts/web.sh), not a file');
  if (!canvas.transferControlToOffscreen) return fail('this browser cannot draw from a worker (OffscreenCanvas), which the effect does');
  let compiled;
  try {
    const response = await fetch('mask13.wasm');
    if (!response.ok) throw Error(`${response.status} ${response.statusText}`);
    compiled = await WebAssembly.compile(await response.arrayBuffer());
    module = (await WebAssembly.instantiate(compiled, {})).exports;
  } catch (e) {
    return fail(`mask13.wasm did not load (${e.message})`);
  }
  const names = [];
  for (let i = 0, name; (name = module.program_name(i)); ++i) names.push(cString(name));
  const index = names.indexOf(wanted);
  if (index < 0) return fail(`program=${wanted}: no such program (${names.join(', ')})`);
  status.program = wanted;
  document.title = wanted + ' · mask13';
  for (const link of nav.children) if (link.textContent === wanted) link.setAttribute('aria-current', 'page');
  effect = new Worker('effect.js');
  effect.onmessage = heard;
  effect.onerror = e => fail(e.message || 'effect.js did not load');
  line.hidden = true;
  canvas.hidden = false;
  const screen = canvas.transferControlToOffscreen(), over = front.transferControlToOffscreen();
  effect.postMessage({start: {module: compiled, program: index, still: still && Number(still), canvas: screen, over,
                              area: area()}}, [screen, over]);
  if (still === null) hint();
  effect.postMessage({visible: !document.hidden});
}
line.textContent = 'mask13: loading';
main();
