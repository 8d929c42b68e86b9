#!/usr/bin/env python3
"""Fails when two headers define a class or struct of the same name in the same namespace.

Both would end up in one program, and the linker keeps one copy of their inline members and
vtables for both: a crash far away from either definition."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
definition = re.compile(r'^(?:class|struct) ([A-Za-z_][A-Za-z0-9_]*)(?: final)?\s*(?::[^;]*)?(?:\{.*)?$')
namespace = re.compile(r'^namespace ([A-Za-z_][A-Za-z0-9_:]*)\s*\{')
seen = {}
failed = False
for folder in ('body', 'desktop', 'menu_panel', 'caretmend_plugin', 'proto'):
    for header in sorted((root / folder).rglob('*.h')):
        current = ''
        for line in header.read_text(encoding='utf-8', errors='replace').splitlines():
            opened = namespace.match(line)
            if opened:
                current = opened.group(1)
                continue
            found = definition.match(line)
            if not found or line.rstrip().endswith(';'):
                continue
            key = current + '::' + found.group(1)
            place = str(header.relative_to(root))
            if key in seen and seen[key] != place:
                print(f'{found.group(1)} is defined twice: {seen[key]} and {place}')
                failed = True
            seen.setdefault(key, place)
sys.exit(1 if failed else 0)
