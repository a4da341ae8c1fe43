#!/usr/bin/env python3
"""Every relative link in README.md, FIDELITY.md and docs/*.md names a file
that is in the tree, and every #anchor a heading of the page it points at.

    links_test.py SOURCE_DIR

Links are read outside code (fenced blocks and `inline code`); addresses with
a scheme (https:, mailto:) are left alone. An anchor is matched against the
headings of its page as GitHub names them: lower case, punctuation dropped,
spaces as hyphens, a repeated heading numbered -1, -2, ...
"""
import pathlib
import re
import sys

LINK = re.compile(r'!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+"[^"]*")?\)')
SCHEME = re.compile(r'^[a-zA-Z][a-zA-Z0-9+.-]*:')


def prose(text, keep_code=False):
    """The text's lines with fenced code blocks blanked out, and inline code
    too unless keep_code."""
    lines, fenced = [], False
    for line in text.split('\n'):
        if line.lstrip().startswith('```'):
            fenced = not fenced
            lines.append('')
        elif fenced:
            lines.append('')
        else:
            lines.append(line if keep_code else re.sub(r'`[^`]*`', '``', line))
    return lines


def anchors(path):
    """The anchors of a page's headings, as GitHub makes them."""
    seen, names = {}, set()
    for line in prose(path.read_text(encoding='utf-8'), keep_code=True):
        m = re.match(r'#{1,6}\s+(.*?)\s*#*\s*$', line)
        if not m:
            continue
        name = m.group(1).lower()
        name = re.sub(r'[^\w\- ]', '', name).replace(' ', '-')
        count = seen.get(name, 0)
        seen[name] = count + 1
        names.add(name if count == 0 else f'{name}-{count}')
    return names


def problems(root, page):
    text = page.read_text(encoding='utf-8')
    for number, line in enumerate(prose(text), 1):
        for target in LINK.findall(line):
            if SCHEME.match(target):
                continue
            path, _, anchor = target.partition('#')
            where = f'{page.relative_to(root)}:{number}: ({target})'
            goal = (page.parent / path).resolve() if path else page.resolve()
            if root.resolve() not in goal.parents and goal != root.resolve():
                yield f'{where} leaves the tree'
                continue
            if not goal.exists():
                yield f'{where} names no file'
                continue
            if anchor and goal.suffix == '.md' and anchor not in anchors(goal):
                yield f'{where} names no heading of {goal.relative_to(root.resolve())}'


def main():
    root = pathlib.Path(sys.argv[1])
    pages = [root / 'README.md', root / 'FIDELITY.md'] + sorted((root / 'docs').glob('*.md'))
    found = [p for page in pages if page.exists() for p in problems(root, page)]
    for line in found:
        print(line, file=sys.stderr)
    checked = sum(1 for page in pages if page.exists())
    if found:
        print(f'{len(found)} broken links in {checked} pages', file=sys.stderr)
        return 1
    print(f'the links of {checked} pages lead to files and headings that are there')
    return 0


if __name__ == '__main__':
    sys.exit(main())
