#!/usr/bin/env python3
"""Checks that every #include of our own headers lies inside the including target's link closure,
and that no file of a worker target includes a header of a UI-thread store ("uiHeaders").

Every library's include path reaches the whole tree, so a header of a target that is not linked
still compiles; this check is what keeps the layers honest. It reads corvane_targets.json, which
CMake writes into the build folder when it configures (cmake/layers.cmake).

    scripts/check_includes.py BUILD_DIR [SOURCE_DIR]             every target, with a summary
    scripts/check_includes.py BUILD_DIR SOURCE_DIR --target NAME  one target, silent when it passes

The build runs the second form for each target whose files changed (corvane_include_check), so a
wrong include fails a developer's build itself; scripts/test.sh runs the first once before building
and turns the build's own check off (CORVANE_BUILD_INCLUDE_CHECK=OFF).
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def check_target(root, name, target, owners, ui_headers):
    """The errors of one target's includes, and how many includes of our own headers it has."""
    allowed = {name, *target["reach"]}
    worker = target.get("thread") == "worker"
    errors = []
    checked = 0
    for path in target["files"]:
        if not path.endswith((".h", ".hpp", ".cpp", ".c", ".inc")):
            continue
        if not os.path.isfile(os.path.join(root, path)):
            continue  # generated into the build folder (resources, moc), written after configure
        with open(os.path.join(root, path), encoding="utf-8") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, header = match.group(1) == '"', match.group(2)
            places = [os.path.dirname(path)] if quoted else []
            places += target["includes"]
            resolved = None
            for place in places:
                candidate = os.path.normpath(os.path.join(place, header))
                if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
                    resolved = candidate
                    break
            if resolved is None:
                continue  # a system, package or generated header
            checked += 1
            if worker and resolved in ui_headers:
                errors.append(f"{path}:{number}: {name} runs on the worker and includes {header}, a store of "
                              f"the UI thread (the worker reaches it through the bridge's tasks)")
                continue
            holders = owners.get(resolved, set())
            if holders & allowed:
                continue
            where = f"{path}:{number}: {name} includes {header}"
            if holders:
                errors.append(f"{where}, a header of {', '.join(sorted(holders))}, which {name} does not link")
            else:
                errors.append(f"{where}, which belongs to no target")
    return errors, checked


def main():
    # Plain argument parsing: the build starts this once per target, and argparse alone would
    # double the start-up time.
    args = sys.argv[1:]
    only = None
    if "--target" in args:
        at = args.index("--target")
        if at + 1 >= len(args):
            print(__doc__.strip(), file=sys.stderr)
            return 2
        only = args[at + 1]
        del args[at:at + 2]
    if len(args) not in (1, 2) or any(a.startswith("-") for a in args):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build_dir = args[0]
    source_dir = args[1] if len(args) == 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    with open(os.path.join(build_dir, "corvane_targets.json"), encoding="utf-8") as f:
        targets = json.load(f)
    if only is not None and only not in targets:
        print(f"include check: no target {only} in {build_dir}/corvane_targets.json", file=sys.stderr)
        return 2

    owners = {}
    ui_headers = set()
    for name, entry in targets.items():
        for path in entry["files"]:
            owners.setdefault(path, set()).add(name)
        ui_headers.update(entry.get("uiHeaders", []))

    names = [only] if only is not None else sorted(targets)
    errors = []
    checked = 0
    for name in names:
        found, count = check_target(source_dir, name, targets[name], owners, ui_headers)
        errors += found
        checked += count
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        print(f"include check: {len(errors)} include(s) outside the link closure (see CONTRIBUTING.md)",
              file=sys.stderr)
        return 1
    if only is None:
        print(f"include check: {checked} includes of our own headers, all inside their target's link closure")
    return 0


if __name__ == "__main__":
    sys.exit(main())
