#!/usr/bin/env python3
"""Which keystrokes end the effect: the DOS build in DOSBox against the desktop build.

  keys_like_dos_test.py --dos-dir DIR --desktop BIN --work DIR [--only dos|desktop] [--wine WINE]

The same keys, typed by xdotool, go to LITFACE.COM in DOSBox and to the desktop's
litface in a window under Xvfb, one case after another: a key alone or with Shift,
Ctrl or Alt, over the letters, the digits, the function keys, the arrow and editing
blocks and the keypad. A case whose keys end the program is followed by a new run.
The test fails where the two end on different cases, and prints the table.
With --wine, the desktop side is the Windows litface.exe (BIN) under that
wine, in the prefix that WINEPREFIX names.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'dos'))
from dosbox_session import Dosbox, Failure, dos_lines, read_indexed_png  # noqa: E402

KEY_102ND = '94'  # the X keycode of the key left of Z on an ISO keyboard

# (what, keys one after another as xdotool names them). A case of several keys ends
# the program if any of them does; the cases after it assume the program runs on.
CASES = [
    ('a', ['a']), ('q', ['q']), ('Shift+a', ['shift+a']), ('Ctrl+a', ['ctrl+a']),
    ('Ctrl+c', ['ctrl+c']), ('Alt+a', ['alt+a']), ('Ctrl+Shift+a', ['ctrl+shift+a']),
    ('Ctrl+Alt+a', ['ctrl+alt+a']), ('right Alt+q', ['Alt_R+q']),
    ('1', ['1']), ('Shift+1', ['shift+1']), ('Ctrl+1', ['ctrl+1']), ('Ctrl+2', ['ctrl+2']),
    ('Ctrl+6', ['ctrl+6']), ('Ctrl+0', ['ctrl+0']), ('Alt+1', ['alt+1']), ('Alt+0', ['alt+0']),
    ('-', ['minus']), ('Ctrl+-', ['ctrl+minus']), ('Alt+-', ['alt+minus']),
    ('=', ['equal']), ('Ctrl+=', ['ctrl+equal']), ('Alt+=', ['alt+equal']),
    ('[', ['bracketleft']), ('Ctrl+[', ['ctrl+bracketleft']), ('Alt+[', ['alt+bracketleft']),
    (']', ['bracketright']), ('Alt+]', ['alt+bracketright']),
    (';', ['semicolon']), ('Ctrl+;', ['ctrl+semicolon']), ('Alt+;', ['alt+semicolon']),
    ("'", ['apostrophe']), ("Ctrl+'", ['ctrl+apostrophe']), ("Alt+'", ['alt+apostrophe']),
    ('`', ['grave']), ('Ctrl+`', ['ctrl+grave']), ('Alt+`', ['alt+grave']),
    ('\\', ['backslash']), ('Ctrl+\\', ['ctrl+backslash']), ('Alt+\\', ['alt+backslash']),
    (',', ['comma']), ('Ctrl+,', ['ctrl+comma']), ('Alt+,', ['alt+comma']),
    ('.', ['period']), ('Ctrl+.', ['ctrl+period']), ('Alt+.', ['alt+period']),
    ('/', ['slash']), ('Ctrl+/', ['ctrl+slash']), ('Alt+/', ['alt+slash']),
    # The 102nd key by its keycode: the keysym `less` is Shift+comma to xdotool.
    ('the 102nd key', [KEY_102ND]), ('Shift+the 102nd key', ['shift+' + KEY_102ND]),
    ('Ctrl+the 102nd key', ['ctrl+' + KEY_102ND]), ('Alt+the 102nd key', ['alt+' + KEY_102ND]),
    ('Space', ['space']), ('Ctrl+Space', ['ctrl+space']), ('Alt+Space', ['alt+space']),
    ('Esc', ['Escape']), ('Shift+Esc', ['shift+Escape']), ('Alt+Esc', ['alt+Escape']),
    ('Enter', ['Return']), ('Ctrl+Enter', ['ctrl+Return']), ('Alt+Enter', ['alt+Return']),
    ('Tab', ['Tab']), ('Shift+Tab', ['shift+Tab']), ('Ctrl+Tab', ['ctrl+Tab']),
    ('Alt+Tab', ['alt+Tab']),
    ('Backspace', ['BackSpace']), ('Ctrl+Backspace', ['ctrl+BackSpace']),
    ('Alt+Backspace', ['alt+BackSpace']),
    ('F1', ['F1']), ('F10', ['F10']), ('Shift+F1', ['shift+F1']), ('Ctrl+F5', ['ctrl+F5']),
    ('Alt+F10', ['alt+F10']), ('F11', ['F11']), ('F12', ['F12']), ('Shift+F11', ['shift+F11']),
    ('Ctrl+F12', ['ctrl+F12']), ('Alt+F11', ['alt+F11']),
    ('Up', ['Up']), ('Down', ['Down']), ('Left', ['Left']), ('Right', ['Right']),
    ('Shift+Up', ['shift+Up']), ('Ctrl+Up', ['ctrl+Up']), ('Ctrl+Down', ['ctrl+Down']),
    ('Ctrl+Left', ['ctrl+Left']), ('Ctrl+Right', ['ctrl+Right']), ('Alt+Up', ['alt+Up']),
    ('Alt+Left', ['alt+Left']),
    ('Insert', ['Insert']), ('Delete', ['Delete']), ('Home', ['Home']), ('End', ['End']),
    ('Page Up', ['Prior']), ('Page Down', ['Next']), ('Shift+Delete', ['shift+Delete']),
    ('Ctrl+Insert', ['ctrl+Insert']), ('Ctrl+Delete', ['ctrl+Delete']),
    ('Ctrl+Home', ['ctrl+Home']), ('Ctrl+End', ['ctrl+End']), ('Ctrl+Page Up', ['ctrl+Prior']),
    ('Ctrl+Page Down', ['ctrl+Next']), ('Alt+Insert', ['alt+Insert']),
    ('Alt+Delete', ['alt+Delete']), ('Alt+Home', ['alt+Home']), ('Alt+Page Down', ['alt+Next']),
    ('keypad 7', ['KP_Home']), ('keypad 8', ['KP_Up']), ('keypad 5', ['KP_Begin']),
    ('keypad 3', ['KP_Next']), ('keypad 0', ['KP_Insert']), ('keypad .', ['KP_Delete']),
    ('keypad /', ['KP_Divide']), ('keypad *', ['KP_Multiply']), ('keypad -', ['KP_Subtract']),
    ('keypad +', ['KP_Add']), ('keypad Enter', ['KP_Enter']), ('Shift+keypad 8', ['shift+KP_Up']),
    ('Ctrl+keypad 7', ['ctrl+KP_Home']), ('Ctrl+keypad 8', ['ctrl+KP_Up']),
    ('Ctrl+keypad 9', ['ctrl+KP_Prior']), ('Ctrl+keypad 5', ['ctrl+KP_Begin']),
    ('Ctrl+keypad 0', ['ctrl+KP_Insert']), ('Ctrl+keypad .', ['ctrl+KP_Delete']),
    ('Ctrl+keypad /', ['ctrl+KP_Divide']), ('Ctrl+keypad *', ['ctrl+KP_Multiply']),
    ('Ctrl+keypad -', ['ctrl+KP_Subtract']), ('Ctrl+keypad +', ['ctrl+KP_Add']),
    ('Ctrl+keypad Enter', ['ctrl+KP_Enter']),
    ('Alt+keypad 1', ['alt+KP_End']), ('Alt+keypad 0', ['alt+KP_Insert']),
    ('Alt+keypad 2 6 5', ['alt+KP_Down+KP_Right+KP_Begin']),
    ('Alt+keypad /', ['alt+KP_Divide']), ('Alt+keypad *', ['alt+KP_Multiply']),
    ('Alt+keypad -', ['alt+KP_Subtract']), ('Alt+keypad +', ['alt+KP_Add']),
    ('Alt+keypad Enter', ['alt+KP_Enter']),
    ('left Shift', ['Shift_L']), ('right Shift', ['Shift_R']), ('left Ctrl', ['Control_L']),
    ('right Ctrl', ['Control_R']), ('left Alt', ['Alt_L']), ('right Alt', ['Alt_R']),
    ('Windows key', ['Super_L']), ('Menu', ['Menu']),
    ('Caps Lock twice', ['Caps_Lock', 'Caps_Lock']),
    ('Scroll Lock twice', ['Scroll_Lock', 'Scroll_Lock']),
    ('Num Lock twice', ['Num_Lock', 'Num_Lock']),
    ('Print Screen', ['Print']), ('Shift+Print Screen', ['shift+Print']),
    ('Ctrl+Print Screen', ['ctrl+Print']), ('Alt+Print Screen', ['alt+Print']),
    ('Pause, then a (resumes)', ['Pause', 'a']),
    ('Ctrl+Break', ['ctrl+Pause']),
    # Num Lock stays on for the cases after it.
    ('Num Lock, keypad 5', ['Num_Lock', 'KP_Begin']),
    ('keypad 0 with Num Lock on', ['KP_Insert']),
    ('Ctrl+keypad 8 with Num Lock on', ['ctrl+KP_Up']),
]

# DOSBox's names for the keys the cases use and their SDL 1.2 key symbols: with
# usescancodes=false these are the only keys it knows, and it has no hotkey but the
# screenshot, on F15, which no case types.
DOSBOX_KEYS = dict(
    [(f'key_{c}', ord(c)) for c in 'abcdefghijklmnopqrstuvwxyz0123456789'] +
    [(f'key_f{n}', 281 + n) for n in range(1, 13)] +
    [(f'key_kp_{n}', 256 + n) for n in range(10)] + [
        ('key_esc', 27), ('key_grave', 96), ('key_minus', 45), ('key_equals', 61),
        ('key_bspace', 8), ('key_tab', 9), ('key_lbracket', 91), ('key_rbracket', 93),
        ('key_enter', 13), ('key_capslock', 301), ('key_semicolon', 59), ('key_quote', 39),
        ('key_backslash', 92), ('key_lshift', 304), ('key_lessthan', 60), ('key_comma', 44),
        ('key_period', 46), ('key_slash', 47), ('key_rshift', 303), ('key_lctrl', 306),
        ('key_lalt', 308), ('key_space', 32), ('key_ralt', 307), ('key_rctrl', 305),
        ('key_printscreen', 316), ('key_scrolllock', 302), ('key_pause', 19),
        ('key_insert', 277), ('key_home', 278), ('key_pageup', 280), ('key_delete', 127),
        ('key_end', 279), ('key_pagedown', 281), ('key_up', 273), ('key_left', 276),
        ('key_down', 274), ('key_right', 275), ('key_numlock', 300), ('key_kp_divide', 267),
        ('key_kp_multiply', 268), ('key_kp_minus', 269), ('key_kp_plus', 270),
        ('key_kp_period', 266), ('key_kp_enter', 271)])
# Where DOSBox 0.74 is no PC: the case, and what a PC's BIOS does that DOSBox's does not.
DOSBOX_DIFFERS = {
    'Ctrl+Break': 'its BIOS leaves Ctrl+Break unhandled; a PC stores a zero keystroke, which '
                  'function 01h reports',
}

SCREENSHOT = 'F15'
MAPPER = ''.join(f'{name} "key {sym}"\n' for name, sym in DOSBOX_KEYS.items()) + \
    'hand_scrshot "key 296"\n'



# The cases take minutes, and on a loaded machine (every CPU busy, as under
# ctest -j) over ten: the DOS side's bound is well inside CTest's TIMEOUT for
# the test (1800 s), so DOSBox and Xvfb are always ended here; each wait has
# a bound of its own besides.
SESSION_SECONDS = 1700

# What a stop from outside (CTest's timeout, Ctrl+C) must end: the sides run in
# threads of their own, which the signal does not reach.
RUNNING = []


def stop(*_):
    for process in RUNNING:
        if process and process.poll() is None:
            process.kill()
    print('stopped', flush=True)
    os._exit(1)


def xdotool(env, *arguments, check=True):
    return subprocess.run(['xdotool', *arguments], env=env, check=check, capture_output=True,
                          text=True).stdout


def type_keys(env, window, keys, settle=None):
    # The window is focused only where it is not already: SDL answers a focus
    # by reading which keys are down at that moment and sending them in the
    # order of their scan codes, a digit before Ctrl, so a chord typed while
    # a busy program has yet to take the focus would arrive as the bare key.
    # After a new focus, `settle` waits until the program has taken it.
    focused = xdotool(env, 'getwindowfocus', check=False).strip()
    if focused != str(int(window, 0) if window.startswith('0x') else window):
        xdotool(env, 'windowfocus', '--sync', window, check=False)
        if settle:
            settle()
    for key in keys:
        xdotool(env, 'key', '--clearmodifiers', '--delay', '60', key)
        time.sleep(0.05)


# --- The DOS build in DOSBox -------------------------------------------------

def run_dos(args, work, cases):
    """{case: whether it ended LITFACE.COM}."""
    d = os.path.join(work, 'd')
    os.makedirs(d)
    # Run j writes Rj.TXT when it has ended; STOP.TXT ends the batch.
    lines = ['@echo off']
    for j in range(len(cases) + 1):
        lines += ['if exist D:\\STOP.TXT goto end', 'C:\\LITFACE.COM > NUL', f'echo {j}> D:\\R{j}.TXT']
    lines += [':end', 'exit']
    open(os.path.join(d, 'RUN.BAT'), 'wb').write(dos_lines(*lines))
    ended = {}
    box = Dosbox(work, args.dos_dir, 'svga_s3', 0, MAPPER)
    # As fast as the host goes: the start-up's clouds take seconds at a 386's speed.
    # Nothing here is timed in the emulated machine's time.
    with open(box.conf) as f:
        conf = f.read().replace('cycles=fixed 0', 'cycles=max')
    with open(box.conf, 'w') as f:
        f.write(conf)
    with box:
        RUNNING.extend([box.dosbox, box.xvfb])
        box.find_window()
        t0 = time.monotonic()
        box.session_deadline = t0 + SESSION_SECONDS
        run = 0
        if not wait_effect(box, 'the first run', os.path.join(d, 'R0.TXT')):
            raise Failure('LITFACE.COM ended by itself')
        for what, keys in cases:
            type_keys(box.env, box.window, keys)
            result = os.path.join(d, f'R{run}.TXT')
            # A key that ends it does so within a frame or two. Screenshots wait until
            # then: DOSBox gives up on one asked for while the video mode changes.
            deadline = time.monotonic() + 0.4
            while time.monotonic() < deadline and not os.path.exists(result):
                time.sleep(0.02)
            ended[what] = os.path.exists(result) or not wait_effect(box, f'after {what}', result)
            if args.verbose:
                print(f'  {time.monotonic() - t0:7.2f} s  {what}: {ended[what]}', file=sys.stderr)
            if ended[what]:
                run += 1
                time.sleep(0.3)  # the batch starts the next run
                box.wait_window_size('320x200', 30, f'run {run} of LITFACE.COM did not start')
                if not wait_effect(box, f'run {run}', os.path.join(d, f'R{run}.TXT')):
                    raise Failure(f'run {run} of LITFACE.COM ended by itself')
        open(os.path.join(d, 'STOP.TXT'), 'w').write('stop\r\n')
        box.key('space')
        box.wait_file(f'R{run}.TXT', 60)
    return ended


def wait_effect(box, what, result, timeout=60):
    """True once the screenshots show three different pictures of the effect: frames
    were shown after the first, so a key test came after the keys typed before. False
    when the run ends (`result` is written) first."""
    deadline = box.until(timeout)
    seen = []
    while time.monotonic() < deadline:
        if os.path.exists(result):
            return False
        shot = box.screenshot(SCREENSHOT, timeout=1.5)  # now and then one is lost
        if shot:
            width, height, _, pixels = read_indexed_png(shot)
            os.remove(shot)
            if (width, height) == (320, 200) and any(pixels) and pixels not in seen:
                seen.append(pixels)
                if len(seen) == 3:
                    return not os.path.exists(result)
        box.check_running()
        time.sleep(0.03)
    raise Failure(f'{what}: LITFACE.COM shows no running effect')


# --- The desktop build under Xvfb ----------------------------------------------

class Xvfb:
    def __init__(self, log):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1024x768x24', '-nolisten', 'tcp',
             '-noreset'], pass_fds=[write_end], stdout=log, stderr=log)
        os.close(write_end)
        number = b''
        deadline = time.monotonic() + 30
        while not number.endswith(b'\n') and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.endswith(b'\n'):
            self.close()
            raise Failure('Xvfb did not start')
        self.display = ':' + number.decode().strip()

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def run_desktop(args, work, cases):
    """{case: whether it ended the desktop's litface}."""
    os.makedirs(work)
    log = open(os.path.join(work, 'xvfb.log'), 'wb')
    server = Xvfb(log)
    RUNNING.append(server.process)
    env = dict(os.environ, DISPLAY=server.display)
    for name in ('WAYLAND_DISPLAY', 'SDL_VIDEODRIVER'):
        env.pop(name, None)
    ended, child, err = {}, None, os.path.join(work, 'err')

    if args.wine:
        env['WINEDEBUG'] = '-all'

    def launch():
        command = [args.wine, args.desktop] if args.wine else [args.desktop]
        child = subprocess.Popen(command, env=env, cwd=work, stdout=subprocess.DEVNULL,
                                 stderr=open(err, 'ab'))
        RUNNING.append(child)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and child.poll() is None:
            found = xdotool(env, 'search', '--onlyvisible', '--name', '^litface$', check=False).split()
            if found:
                time.sleep(0.3)  # the first frames
                return child, found[0]
            time.sleep(0.05)
        child.kill()
        raise Failure(f'the desktop litface showed no window: {open(err).read()}')

    def saved():  # lines about frames, saved or not (a later run finds its numbers taken)
        return sum(' frame ' in line for line in open(err).read().splitlines())

    def probe(child):
        """Whether the program answers F12 with a saved frame (True) or ends (False).
        The key's events are handled in order, so the answer comes after the keys'."""
        before = saved()
        xdotool(env, 'key', 'F12')
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if saved() > before:
                return True
            if child.poll() is not None:
                return False
            time.sleep(0.02)
        raise Failure('the desktop litface neither saved a frame nor ended')

    try:
        child, window = launch()
        for what, keys in cases:
            type_keys(env, window, keys, settle=lambda: probe(child))
            # Two frames saved after the keys: a key test came between them.
            ended[what] = not (probe(child) and probe(child))
            if ended[what]:
                status = child.wait(10)
                if status != 0:
                    raise Failure(f'{what}: the desktop litface ended with status {status}')
                child, window = launch()
        child.send_signal(signal.SIGTERM)
        child.wait(10)
    finally:
        if child and child.poll() is None:
            child.kill()
            child.wait()
        if args.wine:  # what wine left running in the prefix goes with the X server
            server_path = os.path.join(os.path.dirname(args.wine), 'wineserver')
            subprocess.run([server_path if os.path.exists(server_path) else 'wineserver', '-k'], env=env,
                           timeout=60, check=False)
        server.close()
        log.close()
    return ended


def main():
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--dos-dir', required=True, help='the folder with LITFACE.COM')
    parser.add_argument('--desktop', required=True, help="the desktop's litface")
    parser.add_argument('--work', required=True, help='emptied, then filled with both sessions')
    parser.add_argument('--verbose', action='store_true')
    parser.add_argument('--only', choices=['dos', 'desktop'], help='run one side and print it')
    parser.add_argument('--wine', help='run --desktop, a Windows program, under this wine')
    args = parser.parse_args()
    for name in ('dos_dir', 'desktop', 'work'):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    for tool in ('dosbox', 'Xvfb', 'xdotool'):
        if not shutil.which(tool):
            print(f'FAIL: {tool} is not installed (scripts/setup.sh installs it)')
            return 1
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    # The two sides at once, each with its own X server.
    results, problems = {}, []

    def side(name, run):
        try:
            results[name] = run(args, os.path.join(args.work, name), CASES)
        except (Failure, subprocess.CalledProcessError, OSError) as e:
            problems.append(f'{name}: {e}')

    threads = [threading.Thread(target=side, args=(name, run)) for name, run in
               (('dos', run_dos), ('desktop', run_desktop)) if args.only in (None, name)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for problem in problems:
        print('FAIL:', problem)
    dos, desktop = results.get('dos', {}), results.get('desktop', {})
    word = {True: 'ends', False: '-', None: '?'}
    print(f'  {"keys":36} {"DOSBox":8} desktop')
    failures = []
    for what, _ in CASES:
        a, b = dos.get(what), desktop.get(what)
        known = DOSBOX_DIFFERS.get(what)
        note = ''
        if a is not None and b is not None:
            if known:
                note = f'   (DOSBox differs from a PC: {known})'
                if (a, b) != (False, True):
                    failures.append(f'{what}: expected DOSBox not to end and the desktop to end')
            elif a != b:
                note = '   <- differs'
                failures.append(f'{what}: ' + ('the DOS build ends, the desktop does not' if a
                                               else 'the desktop ends, the DOS build does not'))
        print(f'  {what:36} {word[a]:8} {word[b]}{note}')
    if args.only or problems:
        print('the sessions are in', args.work)
        return 1 if problems else 0
    for failure in failures:
        print('FAIL:', failure)
    print(f'{len(CASES) - len(failures)} passed, {len(failures)} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
