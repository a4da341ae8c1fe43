'use strict';
// The page's thread: the keys, the layout, the text screen and the one line
// of a failure. The effect runs and draws in a thread of its own (effect.js),
// on a second copy of the module. What a key means is decided here, by this
// copy's BIOS keyboard, which answers at once, so that the key's own meaning
// in the browser is kept or dropped as it comes; each keystroke it finds goes
// to the effect as a press, as a click does.
//
// Names each given a number, in order from the one before them: a word of
// lowercase hex digits is the next name's number, '-' a number with none.
const inOrder = (text, set) =>
  text.split(' ').reduce((n, word) => /^[\da-f]+$/.test(word) ? parseInt(word, 16) : (word !== '-' && set(word, n), n + 1), 0);
// The PC keyboard's scan code for each KeyboardEvent.code: set 1 from 01h in
// order ("-" none; a letter is 'Key' and the letter, a digit 'Digit' and the
// digit, n and a digit 'Numpad' and the digit), then the E0 keys (256 + scan).
const SCAN_CODES = new Map([['NumpadEqual', 0x0d], ['Pause', 0x145]]);
('Escape 1 2 3 4 5 6 7 8 9 0 Minus Equal Backspace Tab Q W E R T Y U I O P BracketLeft BracketRight Enter ' +
 'ControlLeft A S D F G H J K L Semicolon Quote Backquote ShiftLeft Backslash Z X C V B N M Comma Period Slash ' +
 'ShiftRight NumpadMultiply AltLeft Space CapsLock F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 NumLock ScrollLock n7 n8 n9 ' +
 'NumpadSubtract n4 n5 n6 NumpadAdd n1 n2 n3 n0 NumpadDecimal - - IntlBackslash F11 F12').split(' ').forEach((code, i) =>
  SCAN_CODES.set(code.replace(/^(\d)$/, 'Digit$1').replace(/^([A-Z])$/, 'Key$1').replace(/^n/, 'Numpad'), i + 1));
inOrder('11c NumpadEnter ControlRight 135 NumpadDivide 137 PrintScreen AltRight 147 Home ArrowUp PageUp - ArrowLeft - ' +
        'ArrowRight - End ArrowDown PageDown Insert Delete 15b MetaLeft MetaRight ContextMenu', (code, scan) => SCAN_CODES.set(code, scan));
// Some browsers leave KeyboardEvent.code empty for some keys (Chromium 150
// for Ctrl+Break, which it names 'Pause', number 19). Such a key is taken by
// its name (KeyboardEvent.key) where that is a code's, a letter's, a digit's
// or a modifier's, and otherwise by its number (keyCode): these, and the
// letters, digits, keypad digits and F keys by their ranges. Ctrl+Break is
// number 3 on some systems.
const CODES_BY_NUMBER = {};
inOrder('3 Pause 8 Backspace Tab d Enter 13 Pause 1b Escape 20 Space PageUp PageDown End Home ArrowLeft ArrowUp ' +
        'ArrowRight ArrowDown 2d Insert Delete', (code, number) => CODES_BY_NUMBER[number] = code);
const KEY_LEFT = 1, KEY_RIGHT = 2, KEY_NUMPAD = 3;  // KeyboardEvent.location
function codeOf(event) {
  const {code, key, keyCode: number, location} = event;
  if (code) return code;
  if (SCAN_CODES.has(key)) return key;
  if (key === ' ') return 'Space';
  if (/^[a-z]$/i.test(key)) return 'Key' + key.toUpperCase();
  if (/^\d$/.test(key)) return (location === KEY_NUMPAD ? 'Numpad' : 'Digit') + key;
  if (/^(Shift|Control|Alt|Meta)$/.test(key)) return key + (location === KEY_RIGHT ? 'Right' : 'Left');
  if (key === 'AltGraph') return 'AltRight';
  if (number >= 65 && number <= 90) return 'Key' + String.fromCharCode(number);
  if (number >= 48 && number <= 57) return 'Digit' + (number - 48);
  if (number >= 96 && number <= 105) return 'Numpad' + (number - 96);
  if (number >= 112 && number <= 123) return 'F' + (number - 111);
  return CODES_BY_NUMBER[number];
}
// The shift state the BIOS keeps, as the module takes it: Shift 1, Ctrl 2,
// Alt (or AltGr) 4, Num Lock 8, Caps Lock 16, a Windows key 32.
const modifiers = event => event.shiftKey | event.ctrlKey << 1 |
  (event.altKey || event.getModifierState('AltGraph')) << 2 | event.getModifierState('NumLock') << 3 |
  event.getModifierState('CapsLock') << 4 | event.metaKey << 5;
const KEYSTROKE = 2, ALT_DIGIT = 3, FULLSCREEN = 4;  // what key_down and key_up return

const byId = id => document.getElementById(id), on = addEventListener.bind(self), root = document.documentElement;
const back = byId('screen'), front = byId('front'), line = byId('line'), links = byId('nav');

// What the page is doing, for anyone who looks: the program, the frames run
// and pictures drawn (as the effect's thread last said), the state (loading,
// waiting: frame 0 shown still till a key, a click or a tap starts the
// effect, for a user who asked for less motion; running, still, ended or
// failed).
const status = window.mask13 = {program: '', frames: 0, shown: 0, state: 'loading'};
// worker: the effect's thread, from the start; effect: the same, once the effect is started in it.
let module, worker, effect, pressWaiting = false, linksTimer;
const tell = message => effect?.postMessage(message);
const live = () => /^(loading|running)$/.test(status.state);

function fail(text) {
  if (status.state === 'failed') return;  // the first failure is the one that says why
  worker?.terminate();
  status.state = 'failed';
  back.hidden = front.hidden = byId('dos').hidden = true;
  line.textContent = 'mask13: ' + text;
  line.className = '';
  line.hidden = false;
  clearTimeout(linksTimer);
  links.classList.add('shown');
}
on('error', event => fail(event.message));
on('unhandledrejection', event => fail(String(event.reason)));

const cp437 = bytes => Array.from(bytes, c => String.fromCharCode(module.cp437(c))).join('');
function cString(address) {
  const bytes = new Uint8Array(module.memory.buffer, address);
  return cp437(bytes.subarray(0, bytes.indexOf(0)));
}

// The window's size in device pixels: the root element's size in CSS pixels
// (not innerWidth and innerHeight, which are rounded to whole CSS pixels:
// at a zoom of 150 % that makes the window a device pixel taller than it
// is) times the device pixel ratio, to the nearest device pixel, a half one
// left out. It is asked again at each change of that ratio, which need not
// come with a resize (a window moved to another monitor).
let windowSize, sized;
const firstSize = new Promise(resolve => sized = resolve);
const sizes = new ResizeObserver(([{contentRect}]) => {
  const ratio = devicePixelRatio || 1, device = length => Math.ceil(length * ratio - 0.5);
  windowSize = [device(contentRect.width), device(contentRect.height)];
  if (effect && status.state !== 'failed') tell({size: area()});
  sized();
});
function watchSize() {
  sizes.observe(root);
  matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
    sizes.unobserve(root);
    watchSize();
  }, {once: true});
}

// The picture at a VGA monitor's 4:3, centred, the rest black, in device
// pixels: where it goes is the module's rule, the desktop window's, and the
// effect's thread draws it at that size. Each canvas is laid out one CSS
// pixel for each of its device pixels and scaled down by the ratio, so that
// its place and size on the screen are the device pixels asked for even
// where they are no whole number of CSS pixels (a phone's 3 to one, a zoom
// of 175 %), which the browser would round. The front, over the part of the
// picture that changes, is where the effect last said (frontSpot: x, y, w
// and h from the picture's corner, and the picture's w and h it was for);
// at a new size, till the effect answers, it is stretched with the back, as
// both were drawn.
let picture = [], questions = 0, frontSpot = null;  // picture: x, y, w, h and the ratio
function place(canvas, [x, y, width, height]) {
  const ratio = picture[4];
  canvas.style.cssText = `width:${width}px;height:${height}px;transform:translate(${x / ratio}px,${y / ratio}px) ` +
    `scale(${1 / ratio})`;
}
function placeFront() {
  if (frontSpot) {
    const [x, y, width, height] = picture, across = width / frontSpot[4], down = height / frontSpot[5];
    place(front, [x + frontSpot[0] * across, y + frontSpot[1] * down, frontSpot[2] * across, frontSpot[3] * down]);
  }
  front.hidden = !frontSpot || back.hidden;
}
// The picture's place, and the number of this question of size to the effect.
function area() {
  picture = [...new Int32Array(module.memory.buffer, module.fit(...windowSize), 4), devicePixelRatio || 1];
  place(back, picture);
  placeFront();
  return [...picture, ++questions];
}
const tellVisible = () => tell({visible: !document.hidden});
on('visibilitychange', tellVisible);

// What the effect's thread says: that its script did not load, where it is,
// its exit text at the end, why the program refused to start or the page
// cannot draw.
function heard({data}) {
  if ('failed' in data) return fail(data.failed);
  if (data.refused) return fail(cp437(data.refused));
  if (data.front?.asked === questions) {  // the answer to the newest question, not to an older size's
    frontSpot = data.front.spot && [...data.front.spot, picture[2], picture[3]];
    placeFront();
  }
  Object.assign(status, data.status);
  if (pressWaiting && status.state === 'running') tell({press: (pressWaiting = false, 1)});
  if (data.text) finish(data.text);
}

// Shut-down: the picture goes, the exit text appears as the text screen showed it.
function finish(text) {
  back.hidden = front.hidden = true;
  links.classList.remove('shown');
  byId('text').textContent = cp437(text).replace(/\r\n/g, '\n');
  byId('dos').hidden = false;
}

// A keystroke, a click or a tap: once the worker is made it goes to it,
// which takes it after the start; before, it waits for the start. Where
// the effect waits, it starts it instead.
function press() {
  if (status.state === 'waiting') {
    status.state = 'running';  // till the worker says so itself: a second press ends it
    line.hidden = true;
    tell({run: 1});
  } else if (effect && live()) tell({press: 1});
  else if (status.state === 'loading') pressWaiting = true;
}

function toggleFullscreen() {
  const d = document;
  if (d.fullscreenElement) d.exitFullscreen().catch(() => {});
  else if (root.requestFullscreen) root.requestFullscreen().catch(() => {});
}

// Each key goes to this module's BIOS keyboard, which says at once what it
// is: a keystroke ends the effect (from the start on, even one pressed while
// it starts).
function onKey(event, down) {
  if (status.state === 'waiting' && down && !event.repeat) return press();
  const scan = SCAN_CODES.get(codeOf(event));
  if (!module || scan === undefined || !live()) return;
  const key = [scan & 255, scan >> 8, modifiers(event)];
  const meaning = down ? module.key_down(...key, event.repeat) : module.key_up(...key);
  if (meaning === KEYSTROKE) press();
  if (!down) return;
  if (meaning === FULLSCREEN) toggleFullscreen();
  if (meaning === FULLSCREEN || meaning === ALT_DIGIT || (meaning === KEYSTROKE && !event.ctrlKey && !event.metaKey))
    event.preventDefault();
}
on('keydown', event => onKey(event, true));
on('keyup', event => onKey(event, false));
// A click or a tap ends the effect too, except on a link.
on('pointerdown', event => {
  if (!event.target.closest('a')) press();
});

// The links to the three programs show while the pointer moves.
function showLinks() {
  links.classList.add('shown');
  clearTimeout(linksTimer);
  linksTimer = setTimeout(() => links.classList.remove('shown'), 2500);
}
on('pointermove', () => status.state === 'running' && showLinks());

// A file of the site, or an error that says why it did not come; a module of the site compiled.
const fetched = name => fetch(name).then(r => r.ok ? r : Promise.reject(Error(`${r.status} ${r.statusText}`)));
const compiled = name => fetched(name).then(r => r.arrayBuffer()).then(WebAssembly.compile);
// The line for a file of the site that did not load, from the error that says why.
const notLoaded = name => e => fail(`${name} did not load (${e.message})`);
// The effect's thread, made at once from a loader, since a thread takes
// long to start; the loader is then handed effect.js, which the page fetches
// itself (the HTML asks for it at once, with the module), and says whether
// it loaded: it did not when effect.js does not parse (the error's name), or
// when it ran but set no handler for the page's messages (empty, or cut short).
const EFFECT_LOADER = 'onmessage=e=>{let w;onmessage=null;try{importScripts(e.data);w=onmessage?"":"it is empty or incomplete"}' +
  'catch(x){w=x.name}w&&postMessage({failed:"effect.js did not load ("+w+")"})}';
const blobUrl = text => URL.createObjectURL(new Blob([text], {type: 'text/javascript'}));

async function main() {
  line.textContent = 'mask13: loading';
  const query = new URLSearchParams(location.search), wanted = query.get('program') || 'litface';
  const still = query.get('frame'), crt = query.get('crt');
  // Asked for less motion: frame 0, still, till a key, a click or a tap.
  const waiting = still === null && matchMedia('(prefers-reduced-motion: reduce)').matches;
  if (still !== null && !/^\d{1,9}$/.test(still)) return fail(`frame=${still}: not a frame number`);
  if (crt) return fail(`crt=${crt}: &crt takes no value`);
  if (typeof WebAssembly !== 'object') return fail('this browser has no WebAssembly');
  if (location.protocol === 'file:') return fail('the page needs a web server (scripts/web.sh), not a file');
  if (!back.transferControlToOffscreen) return fail('this browser cannot draw from a worker (no OffscreenCanvas)');
  watchSize();
  try {
    worker = new Worker(blobUrl(EFFECT_LOADER));
  } catch (e) {
    return notLoaded('effect.js')(e);
  }
  worker.onmessage = heard;
  worker.onerror = event => fail(event.message || 'the effect stopped');
  // effect.js goes to the thread as soon as it is in, to load while the module compiles.
  const made = fetched('effect.js').then(r => r.text()).then(script => worker.postMessage(blobUrl(script)))
    .catch(notLoaded('effect.js'));
  // The VGA monitor's look, asked for by &crt, is a module of its own.
  const look = crt !== null && compiled('scan_lines.wasm').catch(notLoaded('scan_lines.wasm'));
  let programs;
  try {
    programs = await compiled('mask13.wasm');
    module = (await WebAssembly.instantiate(programs, {})).exports;
  } catch (e) {
    return notLoaded('mask13.wasm')(e);
  }
  const names = [];
  for (let i = 0, name; (name = module.program_name(i)); ++i) names.push(cString(name));
  const index = names.indexOf(wanted);
  if (index < 0) return fail(`program=${wanted}: no such program (${names.join(', ')})`);
  status.program = wanted;
  document.title = wanted + ' · mask13';
  for (const link of links.children) if (link.textContent === wanted) link.setAttribute('aria-current', 'page');
  await firstSize;
  await made;
  const lookCompiled = await look;
  if (status.state === 'failed') return;  // effect.js or the look did not load
  effect = worker;
  line.hidden = true;
  back.hidden = false;
  const backCanvas = back.transferControlToOffscreen(), frontCanvas = front.transferControlToOffscreen();
  effect.postMessage({start: {module: programs, look: lookCompiled, program: index, still: waiting ? 0 : still && Number(still), waiting,
                              canvas: backCanvas, over: frontCanvas, area: area()}}, [backCanvas, frontCanvas]);
  if (waiting) {
    line.textContent = 'mask13: a key, a click or a tap starts it';
    line.className = 'waiting';
    line.hidden = false;
  }
  if (still === null) showLinks();
  tellVisible();
}
main();
