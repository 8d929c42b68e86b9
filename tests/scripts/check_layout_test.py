#!/usr/bin/env python3
"""scripts/check_layout.py: the README's Layout section against small trees, then against this one.

Usage: check_layout_test.py SCRIPT ROOT"""
import importlib.util
import pathlib
import sys
import tempfile
import unittest

script = pathlib.Path(sys.argv[1])
source_root = pathlib.Path(sys.argv[2])
spec = importlib.util.spec_from_file_location('check_layout', script)
check_layout = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layout)

LAYOUT = '''# Tree

## Layout

Each folder below is one area.

- `body/` — the core.
  - `module/messager/` the push connection; `handler/` its handlers.
  - `module/sync/` the engine; `manager/` its UI side, over `entity/sync/`.
  - `entity/` stored rows (`po/`); `entity/sync/` the engine's formats.
- `desktop/` — the program, the pages by area (`page/`, each with its view models in `vm/`):
  - `home/` the home frame.

## Later

- `gone/` is outside the section.
'''
FOLDERS = ['body/module/messager/handler', 'body/module/sync/manager', 'body/entity/po',
           'body/entity/sync', 'desktop/page/home/vm']


class LayoutCheckTest(unittest.TestCase):
    def tree(self, readme=LAYOUT, folders=FOLDERS):
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        root = pathlib.Path(home.name)
        (root / 'README.md').write_text(readme, encoding='utf-8')
        for folder in folders:
            (root / folder).mkdir(parents=True)
            (root / folder / 'part.h').write_text('#pragma once\n', encoding='utf-8')
        return root

    def test_a_layout_naming_every_folder_passes(self):
        self.assertEqual(check_layout.check(self.tree()), [])

    def test_names_are_read_against_their_bullets_and_the_names_before_them(self):
        cases = [
            ('a folder of the bullet', 'handler/', 'body/module/messager/handler'),
            ('a folder of the bullet above', 'home/', 'desktop/page/home'),
            ('a folder named earlier in the bullet', 'manager/', 'body/module/sync/manager'),
        ]
        for name, token, folder in cases:
            with self.subTest(name):
                root = self.tree(folders=[f for f in FOLDERS if not f.startswith(folder)])
                errors = check_layout.check(root)
                self.assertIn(f'README.md Layout names `{token}`, which is no folder of the tree', errors)

    def test_a_folder_with_sources_the_layout_does_not_name_fails(self):
        cases = [
            ('a moved folder', 'body/entity/sync/codec'),
            ('a new area', 'desktop/platform/home_picture'),
        ]
        for name, folder in cases:
            with self.subTest(name):
                root = self.tree(folders=FOLDERS + [folder])
                self.assertEqual(check_layout.check(root),
                                 [f'{folder}/ holds sources but README.md Layout does not name it'])

    def test_folders_without_sources_and_view_models_need_no_name(self):
        root = self.tree()
        (root / 'body/module/sync/empty').mkdir()
        (root / 'desktop/page/home/vm/parts').mkdir()
        (root / 'desktop/page/home/vm/parts/part.h').write_text('#pragma once\n', encoding='utf-8')
        self.assertEqual(check_layout.check(root), [])

    def test_this_tree(self):
        self.assertEqual(check_layout.check(source_root), [])


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
