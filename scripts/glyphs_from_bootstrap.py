#!/usr/bin/env python3
"""Writes the glyphs that come from Bootstrap Icons (Debian package bootstrap-icons) into
assets/icons/glyph/, as listed in that folder's README.md: the icon's own elements under a root that
fills with currentColor, without the fixed size and class of the original."""
import pathlib
import re
import sys

SOURCE = pathlib.Path("/usr/share/bootstrap-icons/svg")
GLYPHS = pathlib.Path(__file__).resolve().parent.parent / "assets" / "icons" / "glyph"


def rows():
    for line in (GLYPHS / "README.md").read_text(encoding="utf-8").splitlines():
        match = re.match(r"\| ([0-9a-f]{4}) \| ([a-z0-9-]+) \|", line)
        if match:
            yield match.group(1), match.group(2)


def main():
    if not SOURCE.is_dir():
        sys.exit(f"{SOURCE} is missing: apt-get install bootstrap-icons")
    for code, name in rows():
        text = (SOURCE / f"{name}.svg").read_text(encoding="utf-8")
        body = re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1)
        body = "".join(part.strip() for part in body.splitlines())
        (GLYPHS / f"{code}.svg").write_text(
            '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" fill="currentColor">'
            + body + "</svg>\n", encoding="utf-8")


if __name__ == "__main__":
    main()
