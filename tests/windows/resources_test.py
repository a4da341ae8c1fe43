#!/usr/bin/env python3
"""What Explorer shows of each Windows program and screensaver, read back from the files.

  resources_test.py --windows-dir DIR --source DIR --version X.Y.Z
                    [--wrestool PATH] [--icotool PATH] [--convert PATH]

Each of envface, litface and depthface, as .exe and .scr, must carry:
  - icon group 1 (the one the window class loads) at 16, 32, 48 and 256 pixels,
    its program's picture: the 48 and 256 those of data/icons, the 16 and 32
    nearer to a plain average of its own 256 than to the other programs' and
    than to its own upside down (icons are stored bottom-up);
  - a version resource whose numbers and strings give the version, the product,
    the file's own name and the licence's copyright line, in the language and
    code page that its translation table names (Explorer reads only those);
  - for a .scr, string 1, the name that the Screen Saver Settings list.
The resources are taken out by icoutils' wrestool and icotool and the pixels
read by ImageMagick's convert. Prints one line per fault; status 1 if any.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

PROGRAMS = ['envface', 'litface', 'depthface']
ICON_SIZES = [16, 32, 48, 256]
# Mean difference per 8-bit channel that a scaled-down icon may have from a
# plain average of its 256 pixels: different filters, the same picture.
SCALED_TOLERANCE = 8

faults = []


def fault(line):
    faults.append(line)
    print(line, file=sys.stderr)


def run(argv):
    return subprocess.run(argv, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout


def rgb(args, png, size=None):
    """The picture in `png` as RGB bytes, scaled to size x size by averaging when asked."""
    scale = ['-scale', f'{size}x{size}!'] if size else []
    return run([args.convert, png, '-alpha', 'off'] + scale + ['-depth', '8', 'rgb:-'])


def flipped(pixels, size):
    row = size * 3
    return b''.join(pixels[y * row:(y + 1) * row] for y in reversed(range(size)))


def mean_difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / max(len(a), 1)


def resource(args, path, kind, name):
    """The raw bytes of resource `name` of type `kind` in `path`, or None."""
    try:
        data = run([args.wrestool, '-x', '--raw', f'--type={kind}', f'--name={name}', path])
    except subprocess.CalledProcessError:
        return None
    return data or None


def align4(n):
    return (n + 3) & ~3


def version_node(data, off):
    """One node of a version resource: (key, is_text, value bytes, children)."""
    length, value_length, text = struct.unpack_from('<HHH', data, off)
    end = off + length
    key_end = off + 6
    while data[key_end:key_end + 2] != b'\0\0':
        key_end += 2
    key = data[off + 6:key_end].decode('utf-16-le')
    pos = align4(key_end + 2)
    size = value_length * 2 if text else value_length  # text values count UTF-16 units
    value = data[pos:pos + size]
    pos = align4(pos + size)
    children = []
    while pos < end:
        child, pos = version_node(data, pos)
        children.append(child)
        pos = align4(pos)
    return (key, bool(text), value, children), end


def text(value):
    return value.decode('utf-16-le').rstrip('\0')


def check_icon(args, path, program, work):
    what = os.path.basename(path)
    ico = os.path.join(work, f'{what}.ico')
    group = resource(args, path, 14, 1)
    if group is None:
        fault(f'{what}: no icon group 1')
        return
    try:
        with open(ico, 'wb') as out:
            out.write(run([args.wrestool, '-x', '--type=14', '--name=1', path]))
        listing = run([args.icotool, '-l', ico]).decode()
    except subprocess.CalledProcessError as e:
        fault(f'{what}: icon group 1 cannot be read ({e.stderr.decode().strip()})')
        return
    sizes = sorted(int(line.split('--width=')[1].split()[0]) for line in listing.splitlines() if '--width=' in line)
    if sizes != ICON_SIZES:
        fault(f'{what}: the icon has {sizes} pixels, not {ICON_SIZES}')
    out = os.path.join(work, what)
    os.makedirs(out)
    run([args.icotool, '-x', '-o', out, ico])
    pictures = {}
    for name in os.listdir(out):
        size = int(name.rsplit('_', 1)[1].split('x')[0])  # NAME_INDEX_WxHxDEPTH.png
        pictures[size] = rgb(args, os.path.join(out, name))
    icons = os.path.join(args.source, 'data', 'icons')
    for size in (48, 256):
        if size in pictures and pictures[size] != rgb(args, os.path.join(icons, f'{size}x{size}', f'{program}.png')):
            fault(f'{what}: the icon at {size} pixels is not data/icons/{size}x{size}/{program}.png')
    for size in (16, 32):
        if size not in pictures:
            continue
        averages = {p: rgb(args, os.path.join(icons, '256x256', f'{p}.png'), size) for p in PROGRAMS}
        own = mean_difference(pictures[size], averages[program])
        if own > SCALED_TOLERANCE:
            fault(f'{what}: the icon at {size} pixels is {own:.1f} a channel from {program}\'s picture')
        for other in PROGRAMS:
            if other != program and mean_difference(pictures[size], averages[other]) <= own:
                fault(f'{what}: the icon at {size} pixels looks more like {other}\'s than {program}\'s')
        if mean_difference(pictures[size], flipped(averages[program], size)) <= own:
            fault(f'{what}: the icon at {size} pixels is upside down')


def check_version(args, path, program, copyright_line):
    what = os.path.basename(path)
    data = resource(args, path, 16, 1)
    if data is None:
        fault(f'{what}: no version resource')
        return
    (key, _, fixed, children), _ = version_node(data, 0)
    if key != 'VS_VERSION_INFO':
        fault(f'{what}: the version resource is named {key!r}')
    numbers = [int(n) for n in args.version.split('.')] + [0]
    if len(fixed) < 52 or struct.unpack_from('<I', fixed)[0] != 0xFEEF04BD:
        fault(f'{what}: the version resource has no fixed file information')
    else:
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from('<IIII', fixed, 8)
        for label, ms, ls in (('file', file_ms, file_ls), ('product', product_ms, product_ls)):
            got = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
            if got != numbers:
                fault(f'{what}: the {label} version is {".".join(map(str, got))}, not {args.version}.0')
    tables = {}
    translations = []
    for child_key, _, _, grandchildren in children:
        if child_key == 'StringFileInfo':
            for table_key, _, _, strings in grandchildren:
                tables[table_key.upper()] = {k: text(v) for k, _, v, _ in strings}
        elif child_key == 'VarFileInfo':
            for var_key, _, value, _ in grandchildren:
                if var_key == 'Translation':
                    translations += [struct.unpack_from('<HH', value, i) for i in range(0, len(value), 4)]
    named = [f'{language:04X}{code_page:04X}' for language, code_page in translations]
    strings = next((tables[n] for n in named if n in tables), None)
    if strings is None:
        fault(f'{what}: no string table for the translations {named} (tables {sorted(tables)})')
        return
    want = {
        'ProductName': 'mask13',
        'ProductVersion': args.version,
        'FileVersion': args.version,
        'OriginalFilename': what,
        'InternalName': program,
        'LegalCopyright': copyright_line,
    }
    for name, value in want.items():
        if strings.get(name) != value:
            fault(f'{what}: {name} is {strings.get(name)!r}, not {value!r}')
    description = strings.get('FileDescription', '')
    if not description.startswith(program + (' screensaver: ' if what.endswith('.scr') else ': ')):
        fault(f'{what}: FileDescription {description!r} does not name the {program} '
              f'{"screensaver" if what.endswith(".scr") else "program"}')


def check_saver_name(args, path, program):
    what = os.path.basename(path)
    block = resource(args, path, 6, 1)  # strings 0 to 15, each a count and UTF-16 text
    names = []
    pos = 0
    while block and pos + 2 <= len(block) and len(names) < 16:
        (count,) = struct.unpack_from('<H', block, pos)
        names.append(block[pos + 2:pos + 2 + 2 * count].decode('utf-16-le'))
        pos += 2 + 2 * count
    want = f'{program} (mask13)'
    if len(names) < 2 or names[1] != want:
        fault(f'{what}: string 1 is {names[1] if len(names) > 1 else None!r}, not {want!r}')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--windows-dir', required=True)
    parser.add_argument('--source', required=True)
    parser.add_argument('--version', required=True)
    parser.add_argument('--wrestool', default='wrestool')
    parser.add_argument('--icotool', default='icotool')
    parser.add_argument('--convert', default='convert')
    args = parser.parse_args()
    with open(os.path.join(args.source, 'LICENSE'), encoding='utf-8') as f:
        copyright_line = next(line.strip() for line in f if line.startswith('Copyright '))
    with tempfile.TemporaryDirectory() as work:
        for program in PROGRAMS:
            for kind in ('exe', 'scr'):
                path = os.path.join(args.windows_dir, f'{program}.{kind}')
                if not os.path.isfile(path):
                    fault(f'{path}: no such file')
                    continue
                check_icon(args, path, program, work)
                check_version(args, path, program, copyright_line)
                if kind == 'scr':
                    check_saver_name(args, path, program)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
