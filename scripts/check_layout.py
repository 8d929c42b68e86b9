#!/usr/bin/env python3
"""Checks that README.md's Layout section describes the tree as it is.

Every folder the section names in backticks (`name/`) exists, and every folder of the source tree
that holds sources or an area's CMakeLists.txt (below body/, desktop/, menu_panel/,
caretmend_plugin/ and proto/) is named. A name is read against the folders of its bullet and of the
bullets above it, and against the folders named before it in the same bullet and their parents:
`handler/` in the bullet of `module/messager/` is body/module/messager/handler/. View-model folders (`vm/`) are described once for all pages.

Usage: check_layout.py [ROOT]   (ROOT: the source tree, by default the one this script is in)"""
import pathlib
import re
import sys

AREA_ROOTS = ('body', 'desktop', 'menu_panel', 'caretmend_plugin', 'proto')
# Folders described once for every area that has one.
GENERAL = {'vm'}
SOURCES = {'.h', '.cpp', '.c', '.proto'}
token = re.compile(r'`([^`\s]+)`')
bullet = re.compile(r'^( *)- ')


def layout_lines(readme):
    lines = readme.read_text(encoding='utf-8').splitlines()
    inside = False
    for line in lines:
        if line.startswith('## '):
            inside = line.strip() == '## Layout'
            continue
        if inside:
            yield line


def bullets(lines):
    """(depth, text) for each bullet, its continuation lines joined."""
    current = None
    for line in lines:
        opened = bullet.match(line)
        if opened:
            if current:
                yield current
            current = [len(opened.group(1)) // 2, line[opened.end():]]
        elif current and line.strip():
            current[1] += ' ' + line.strip()
        elif current:
            yield current
            current = None
    if current:
        yield current


def folder_tokens(text):
    for found in token.finditer(text):
        name = found.group(1)
        if name.endswith('/') and not name.startswith(('/', '$', '~')) and '<' not in name:
            yield name.rstrip('/')


def check(root):
    root = pathlib.Path(root).resolve()
    errors = []
    named = set()
    stack = []  # the folders of the bullets above, by depth
    for depth, text in bullets(layout_lines(root / 'README.md')):
        del stack[depth:]
        bases = [pathlib.Path()]
        for above in stack:
            bases += above
        own = []
        for name in folder_tokens(text):
            if name in GENERAL:
                continue
            candidates = []
            for base in list(dict.fromkeys(bases + own)):
                while True:
                    candidates.append(base / name)
                    if base == pathlib.Path():
                        break
                    base = base.parent
            existing = [c for c in dict.fromkeys(candidates) if (root / c).is_dir()]
            if not existing:
                errors.append(f'README.md Layout names `{name}/`, which is no folder of the tree')
                continue
            named.update(existing)
            own += existing
        while len(stack) < depth:
            stack.append([])
        stack.append(own)
    for area_root in AREA_ROOTS:
        for folder in sorted((root / area_root).rglob('*')):
            if not folder.is_dir() or not any(f.suffix in SOURCES or f.name == 'CMakeLists.txt'
                                              for f in folder.iterdir()):
                continue
            folder = folder.relative_to(root)
            if GENERAL.intersection(folder.parts) or folder in named:
                continue
            errors.append(f'{folder}/ holds sources but README.md Layout does not name it')
    return errors


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    errors = check(root)
    for error in errors:
        print(error)
    if errors:
        print(f'layout check: {len(errors)} difference(s) between README.md and the tree')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
