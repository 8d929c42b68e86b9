#!/usr/bin/env python3
"""Lists every process-wide global that joins the test slate (GlobalSlate, body/util/global_slate.h), by
the name it joins with, and fails naming each one the program's sources add or drop.

A new global is a choice to review, not a convenience: where a reference can be passed to the code
that needs it (a constructor, the assembly), it is passed. One that has to be process-wide joins the
list below in the same change, beside its kind.

Usage: global_slate_members_test.py <source root>"""
import collections
import pathlib
import re
import sys

MEMBERS = [
    # Stores and services of the program, one per process.
    'Dataset', 'ElementNameIndex', 'RandomNameDatabase', 'UserDatabase', 'WriterDatabaseUi', 'Master',
    'bookGroupManager()', 'bookManager()', 'bookshelfManager()', 'chapterManager()', 'elementManager()',
    'outlineManager()', 'volumeManager()', 'hotkeys()', 'Messager', 'NoticeCenter', 'Processor.ui',
    'syncManager()', 'appWriteWordsEnv()', 'writeDataManager()', 'creationAssistant()', 'SecretStore',
    'SnapshotTrigger', 'system_secret.library', 'EnvironmentSoundManage', 'TTSUtil', 'taskManager()',
    'appLifecycle()', 'AppServices', 'AppNetwork', 'Devices', 'storage()', 'kv()', 'ThemeProvider',
    'AppAssembly', 'PluginHost', 'QtTranslations',
    # What the start-up installs for code that cannot be handed it: hooks filled by the assembly, the
    # script engine's modules, the window and its parts.
    'SyncIslandModel::Hooks', 'SyncBtn::Hooks', 'WriterElementHooks', 'OpenLoginEnv', 'SoundOutput',
    'SpellingRoom::services', 'ModuleSlot _Chapter', 'ModuleSlot _Clipboard', 'ModuleSlot _Composing',
    'ModuleSlot _Editor', 'ModuleSlot _Outline', 'ModuleSlot _Panel', 'ModuleSlot _Toast',
    'ClipboardAction of the engine', 'ToastAction of the engine', 'roomingInstance()', 'AppWriteRoom',
    'OverlayHost', 'CloudSyncFloat', 'Screens.window', 'BaseHomePageVm.homeContext',
    'BaseViewModel.networkSubscriber', 'Routes.root', 'Routes.nested', 'DesktopLauncher',
    'WindowCloseCallbacks', 'WindowCloseCallbacks.nextId', 'AppThemes.fontSource',
    'AppThemes.brightnessSource', 'StoneShopDialog.bookShelfRouter',
    # State the program keeps across its pages and accounts, and caches of what is read once.
    'SyncActionViewVm.lastClick', 'PushDeviceStatusHandler', 'PushNoticeBoardHandler', 'PlayerCenter.cache',
    'PlayerCenter.lateChanges',
    'SpellingRoom.current', 'SpellingRoom.listeners', 'SpellingRoomEntry', 'Corrector.config',
    'WriteSensitive.counter', 'WriterSnapshot.pathsInWriting', 'WriterSnapshot.uploadPromptOpen',
    'WriteFeatureRegistry', 'ViewModelRegistry', 'WaitingDialogHumanize', 'appDebug()', 'FirstFrameGate',
    'AppFontManager.systemFonts', 'WakelockKit', 'AppThemes.day', 'AppThemes.night', 'TextLoans',
    'AppImage.memory', 'TextScale', 'WindowChrome', 'SyncCloudDialog', 'MenuPanel.rect',
    'WriteBackgroundPictures', 'RecoveryNotices',
]

FOLDERS = ('body', 'desktop', 'menu_panel', 'caretmend_plugin', 'proto')
# A member joins as `GlobalSlate::Member joined("name", ...)` or `GlobalSlate::Lazy<T> x("name")`.
JOINS = re.compile(r'GlobalSlate::(?:Member|Lazy\s*<[^;{]*?>)\s+\w+\s*[({]\s*"((?:[^"\\]|\\.)*)"', re.S)
USES = re.compile(r'GlobalSlate::(?:Member|Lazy)\b')
FRIEND = re.compile(r'friend\s+class\s+GlobalSlate::Lazy\b')


def line_of(text, at):
    return text.count('\n', 0, at) + 1


def main():
    root = pathlib.Path(sys.argv[1])
    found = collections.defaultdict(list)
    problems = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob('*')):
            # The slate itself aside.
            if path.suffix not in ('.cpp', '.h') or path.stem == 'global_slate':
                continue
            text = path.read_text(encoding='utf-8', errors='replace')
            place = str(path.relative_to(root))
            joined = set()
            for match in JOINS.finditer(text):
                found[match.group(1)].append(f'{place}:{line_of(text, match.start())}')
                joined.add(match.start())
            for match in USES.finditer(text):
                befriends = FRIEND.search(text, max(0, match.start() - 20), match.end())
                if match.start() not in joined and not befriends:
                    problems.append(f'{place}:{line_of(text, match.start())}: joins the slate without a name '
                                    'written where it joins')
    listed = collections.Counter(MEMBERS)
    for name, places in sorted(found.items()):
        if len(places) > 1:
            problems.append(f'"{name}" joins more than once: {", ".join(places)}')
        if name not in listed:
            problems.append(f'new member "{name}" ({places[0]}): a process-wide global is a reviewed choice; '
                            'pass a reference where one does, or list it in ' + pathlib.Path(__file__).name)
    for name, count in sorted(listed.items()):
        if count > 1:
            problems.append(f'"{name}" is listed more than once')
        if name not in found:
            problems.append(f'"{name}" is listed but no longer joins the slate: take it off the list')
    for problem in problems:
        print(problem)
    print(f'{len(found)} members join the slate')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
