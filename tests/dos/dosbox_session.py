"""DOSBox under an Xvfb of its own, and the host's frames that its pictures are held to.

Shared by the DOS programs' tests (dosbox_test.py) and the DOS speed benchmark
(bench/dos_speed.py). DOSBox runs D:\\RUN.BAT with C: the build's DOS folder and
D: a work folder; xdotool is its keyboard.
"""
import hashlib
import os
import random
import select
import struct
import subprocess
import time
import zlib

IMAGES = {'envface': 'ENVFACE.COM', 'litface': 'LITFACE.COM', 'depthface': 'DEPTHFAC.COM'}
SESSION_SECONDS = 200  # well inside CTest's limit, so DOSBox and Xvfb are always ended here


class Failure(Exception):
    pass

# --- PNG, as DOSBox and facecap write it: 8-bit indexed -----------------------

def read_indexed_png(path):
    """(width, height, palette as 768 bytes, pixels as width x height bytes)."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise Failure(f'{path}: not a PNG')
    pos, idat, palette, header = 8, [], b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat.append(body)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 3 or interlace != 0:
        raise Failure(f'{path}: not an 8-bit indexed PNG (depth {depth}, colour type {colour})')
    raw = zlib.decompress(b''.join(idat))
    rows, prior = [], bytearray(width)
    for y in range(height):
        start = y * (width + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + width])
        for x in range(width if kind else 0):  # one byte per pixel: the left neighbour is x - 1
            a = row[x - 1] if x else 0
            b, c = prior[x], (prior[x - 1] if x else 0)
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise Failure(f'{path}: unknown PNG filter {kind}')
        rows.append(bytes(row))
        prior = row
    return width, height, palette.ljust(768, b'\0')[:768], b''.join(rows)

# --- DOSBox under Xvfb -------------------------------------------------------

def dos_lines(*lines):
    return ''.join(line + '\r\n' for line in lines).encode('ascii')


class Dosbox:
    """One DOSBox session that runs D:\\RUN.BAT and ends with its EXIT."""

    def __init__(self, work, dos_dir, machine, cycles, mapper):
        """mapper: the lines of DOSBox's mapper file, the only keys it will know."""
        self.work, self.cap, self.d = work, os.path.join(work, 'cap'), os.path.join(work, 'd')
        os.makedirs(self.cap)
        self.conf = os.path.join(work, 'dosbox.conf')
        with open(self.conf, 'w') as f:
            f.write(CONF.format(machine=machine, captures=self.cap, dos=dos_dir, d=self.d,
                                cycles=cycles, mapper=os.path.join(work, 'mapper.map')))
        with open(os.path.join(work, 'mapper.map'), 'w') as f:
            f.write(mapper)
        self.xvfb = self.dosbox = self.log = self.window = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close(at_once=True)
            raise
        return self

    def __exit__(self, kind, value, traceback):
        # After a failure the batch may never reach its EXIT: no grace then.
        self.close(at_once=kind is not None)

    def start(self):
        self.session_deadline = time.monotonic() + SESSION_SECONDS
        self.log = open(os.path.join(self.work, 'dosbox.log'), 'wb')
        self.env = dict(os.environ, DISPLAY=':' + str(self.start_xvfb()), HOME=self.work,
                        SDL_AUDIODRIVER='dummy')
        self.dosbox = subprocess.Popen(['dosbox', '-conf', self.conf], env=self.env, cwd=self.work,
                                       stdout=self.log, stderr=self.log)

    def start_xvfb(self):
        """A display of its own, locked by Xvfb as it starts (a taken number makes it
        exit, and another is tried). -noreset: a server that resets when its last
        client leaves refuses the next one for a moment, and SDL connects twice."""
        rng = random.Random(os.getpid() ^ int(time.time() * 1000))
        for _ in range(20):
            number = rng.randrange(200, 30000)
            read_end, write_end = os.pipe()
            self.xvfb = subprocess.Popen(
                ['Xvfb', f':{number}', '-displayfd', str(write_end), '-screen', '0', '1024x768x24',
                 '-nolisten', 'tcp', '-noreset'], pass_fds=[write_end], stdout=self.log,
                stderr=self.log)
            os.close(write_end)
            answer = b''
            deadline = time.monotonic() + 30
            while not answer.endswith(b'\n') and time.monotonic() < deadline:
                ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
                chunk = os.read(read_end, 16) if ready else b''
                if not chunk:
                    break
                answer += chunk
            os.close(read_end)
            if answer.strip() == str(number).encode():
                return number
            self.xvfb.kill()
            self.xvfb.wait()
            self.xvfb = None
        raise Failure('Xvfb did not start (see dosbox.log)')

    def find_window(self, timeout=30):
        deadline = self.until(timeout)
        while time.monotonic() < deadline:
            found = subprocess.run(['xdotool', 'search', '--name', 'DOSBox'], env=self.env,
                                   capture_output=True, text=True).stdout.split()
            if found:
                self.window = found[0]
                return
            self.check_running()
            time.sleep(0.2)
        raise Failure('no DOSBox window appeared')

    def until(self, timeout):
        """A wait's deadline, never past the session's own."""
        return min(time.monotonic() + timeout, self.session_deadline)

    def check_running(self):
        if time.monotonic() > self.session_deadline:
            raise Failure(f'the session took more than {SESSION_SECONDS} s')
        if self.dosbox.poll() is not None:
            self.log.flush()
            lines = [line for line in open(self.log.name, errors='replace').read().splitlines()
                     if not line.startswith(('SHELL:', 'XGetInputFocus', '_XSERVTrans'))]
            raise Failure(f'DOSBox ended early with status {self.dosbox.returncode}; the end of '
                          'dosbox.log:\n    ' + '\n    '.join(lines[-4:]))

    def key(self, key, check=True):
        """True once xdotool has sent it; with check=False, False where it could not
        (the window gone, say, because the batch has ended DOSBox)."""
        sent = subprocess.run(['xdotool', 'key', '--window', self.window, key], env=self.env,
                              stdout=self.log, stderr=self.log).returncode == 0
        if check and not sent:
            self.check_running()
            raise Failure(f'xdotool could not type {key} to the DOSBox window')
        return sent

    def wait_window_size(self, size, timeout, problem):
        deadline = self.until(timeout)
        while time.monotonic() < deadline:
            geometry = subprocess.run(['xdotool', 'getwindowgeometry', self.window], env=self.env,
                                      capture_output=True, text=True).stdout
            if f'Geometry: {size}' in geometry:
                return
            self.check_running()
            time.sleep(0.05)
        raise Failure(problem)

    def end_with_key(self, written, tries=5):
        """Space, again only if the program has not ended after a while: a second
        keystroke after the end would wait in the buffer for the next program.
        On a loaded machine the first may end the program and the batch after
        the wait: a window gone before the next keystroke is the batch's end,
        and the file is waited on for as long as the session may last."""
        for _ in range(tries):
            if not self.key('space', check=False):
                return self.wait_file(written, SESSION_SECONDS)
            try:
                return self.wait_file(written, 6)
            except Failure:
                if self.dosbox.poll() is not None:
                    raise
        raise Failure(f'the program did not end on a key ({tries} tries)')

    def screenshot(self, key, timeout=10):
        """Path of the PNG that the screenshot key made DOSBox write, or None."""
        before = set(os.listdir(self.cap))
        self.key(key)
        deadline = self.until(timeout)
        while time.monotonic() < deadline:
            for name in sorted(set(os.listdir(self.cap)) - before):
                path = os.path.join(self.cap, name)
                with open(path, 'rb') as f:
                    data = f.read()
                if data[-12:-4] == b'\0\0\0\0IEND':  # written to its end
                    return path
            self.check_running()
            time.sleep(0.05)
        return None

    def wait_file(self, name, timeout):
        """Path of D:\\name once it holds a whole line (every file the batch waits on does)."""
        path = os.path.join(self.d, name)
        deadline = self.until(timeout)
        def written():
            return os.path.exists(path) and open(path, 'rb').read().endswith(b'\r\n')

        while time.monotonic() < deadline:
            if written():
                return path
            if self.dosbox.poll() is not None and written():  # the batch's last write, then EXIT
                return path
            self.check_running()
            time.sleep(0.1)
        raise Failure(f'D:\\{name} was not written within {timeout} s: the batch is stuck')

    def close(self, at_once):
        """DOSBox ends by the batch's EXIT (or is killed), then Xvfb goes."""
        for process, grace in ((self.dosbox, 0 if at_once else 15), (self.xvfb, 5)):
            if process is None:
                continue
            if process is self.xvfb:
                process.terminate()
            try:
                process.wait(grace)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if self.log:
            self.log.close()


CONF = """\
[sdl]
fullscreen=false
output=surface
autolock=false
waitonerror=false
usescancodes=false
mapperfile={mapper}
[dosbox]
machine={machine}
captures={captures}
memsize=16
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cputype=386
cycles=fixed {cycles}
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[autoexec]
mount c "{dos}"
mount d "{d}"
d:
RUN.BAT
"""


# --- The host's frames, and what a picture of DOSBox shows -----------------

def host_frames(facecap, program, scratch):
    """The 64,000 index bytes of each frame of the host's 360-frame cycle, and its 6-bit DAC."""
    png_dir = os.path.join(scratch, 'host')
    subprocess.run([facecap, program, '--png', png_dir], check=True)
    frames, dac = [], None
    for k in range(360):
        _, _, palette, pixels = read_indexed_png(os.path.join(png_dir, f'{program}_{k:04d}.png'))
        frames.append(pixels)
        dac = dac or bytes(v >> 2 for v in palette)
    return frames, dac


def rows(pixels):
    return [pixels[y * 320:(y + 1) * 320] for y in range(200)]


def split_row(row, first, second):
    """Whether row is first up to some column and second from there (a row being copied)."""
    p = 0
    while p < len(row) and row[p] == first[p]:
        p += 1
    return row[p:] == second[p:]


BLACK = -1  # the black screen of mode 13h, before frame 0


class FrameFinder:
    """Which frame of the host's cycle a picture of the screen shows. The picture is
    either a whole frame, or the screen caught while the next frame was being copied
    over it: every row from one of the two, at most `split_rows` rows half and half."""

    def __init__(self, frames, split_rows=1):
        self.frames, self.split_rows = frames, split_rows
        self.index = {hashlib.sha256(f).digest(): k for k, f in reversed(list(enumerate(frames)))}
        self.frame_rows = [rows(f) for f in frames]
        self.black = rows(bytes(64000))

    def find(self, pixels, near=None):
        """(older, newer, new rows, split rows, rows that differ between the two), or
        None when the picture is neither. A whole frame k is (k, k, 0, 0, 0), the black
        screen (BLACK, BLACK, 0, 0, 0), frame k + 1 being copied over frame k
        (k, k + 1, ...), frame 0 over the black screen (BLACK, 0, ...). `near`, the
        frame last seen, is tried first."""
        k = self.index.get(hashlib.sha256(pixels).digest())
        if k is not None:
            return k, k, 0, 0, 0
        shot = rows(pixels)
        if shot == self.black:
            return BLACK, BLACK, 0, 0, 0
        n = len(self.frames)
        order = range(BLACK, n)
        if near is not None:
            first = [(near + d) % n for d in (0, 1, -1, 2) if near + d >= BLACK]
            order = first + [k for k in order if k not in first]
        for k in order:
            older = self.black if k == BLACK else self.frame_rows[k]
            newer = self.frame_rows[(k + 1) % n]
            split = 0
            for y in range(200):
                if shot[y] == older[y] or shot[y] == newer[y]:
                    continue
                split += 1
                if split > self.split_rows or not (split_row(shot[y], newer[y], older[y]) or
                                                   split_row(shot[y], older[y], newer[y])):
                    break
            else:
                new_rows = sum(shot[y] == newer[y] != older[y] for y in range(200))
                changed = sum(newer[y] != older[y] for y in range(200))
                return k, (k + 1) % n, new_rows, split, changed
        return None

    def nearest(self, pixels):
        """(frame sharing the most rows with the picture, rows shared, pixels differing)."""
        shot = rows(pixels)
        shared = [sum(a == b for a, b in zip(shot, f)) for f in self.frame_rows]
        best = max(range(len(self.frames)), key=shared.__getitem__)
        return best, shared[best], sum(a != b for a, b in zip(pixels, self.frames[best]))


class ShotJudge:
    """What a 320 x 200 screenshot shows: a host frame; or the screen caught while the
    next frame was copied over it, every row from one of the two and at most one row
    half and half; or the black screen of mode 13h before the first frame."""

    def __init__(self, frames):
        self.finder = FrameFinder(frames, split_rows=1)

    def judge(self, pixels):
        """(exact frame or None, description)."""
        seen = self.finder.find(pixels)
        if seen is None:
            best, shared, differ = self.finder.nearest(pixels)
            return None, (f'WRONG: nearest host frame {best} shares {shared} of 200 rows; '
                          f'{differ} pixels differ')
        older, newer, new_rows, split, _ = seen
        if older == newer:
            if newer == BLACK:
                return None, 'the black screen before the first frame'
            return newer, f'host frame {newer}'
        return None, (f'frame {newer} being copied over '
                      f'{"the black screen" if older == BLACK else f"frame {older}"} '
                      f'({new_rows} rows new, {split} half)')
