/*
 * Drives the hotkey settings tab with synthetic clicks and key presses and checks the bindings,
 * the stored settings, the toasts and the system-wide grabs that follow. A fake grab service is
 * installed in the shared hotkeys object for the length of each test, so the boss key can be seen
 * leaving the list when the tab opens and returning when the tab is destroyed. Recording follows a
 * fixed order: click an entry's button, send the combination to the tab, then read the entry back.
 * Further tests cover the quick-input modifier box and an open writing page that has to pick up
 * new shortcuts.
 */
#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/setting/tab_background.h"
#include "desktop/page/home/write/setting/tab_hotkey.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "module/hotkey/hot_key_recorder.h"
#include "setting_fixture.h"
#include "util/app_exception.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"

#include <QShortcut>
#include <QTest>

namespace {

// The platform's key grabs, as the program sees them.
class GrabsStandIn : public GlobalHotkeyService
{
public:
    // Reported as available, with an empty explanation below, so that the program takes its normal
    // grabbing path.
    bool isAvailable() const override { return true; }
    QString unavailableText() const override { return {}; }
    void registerHotKey(const HotKey &hotKey) override
    {
        // A non-empty refusal makes the grab fail before anything is appended, so a refused key
        // never shows up in the registered list.
        if (!refusal.isEmpty())
            throw AppException(refusal);
        registered.append(hotKey);
    }
    void unregisterAll() override { registered.clear(); }

    // Empty means that grabs succeed. A test fills it in midway to make just the later grabs fail,
    // and its text is what the user should be told.
    QString refusal;
    QList<HotKey> registered;
};

// Owns the fake service and lends it to the shared hotkeys object, which holds a plain pointer to
// it between SetUp and TearDown.
class TabHotkeyTest : public SettingFixture
{
protected:
    void SetUp() override
    {
        SettingFixture::SetUp();
        hotkeys().setService(&grabs);
    }
    void TearDown() override
    {
        // Taken out while the grabs member still exists; the hotkeys object outlives this
        // fixture's member and must not keep a pointer to it. The base teardown comes last,
        // mirroring SetUp.
        hotkeys().setService(nullptr);
        SettingFixture::TearDown();
    }

    // The caller owns the tab, because destroying it is a step under test: tab.reset() is what
    // brings the boss key's grab back.
    std::unique_ptr<TabHotkey> openTab()
    {
        auto tab = std::make_unique<TabHotkey>();
        // The fixed size matters to the test that clicks at (510, 450): that point lies just
        // inside the bottom right corner of a 520 by 466 tab.
        tab->resize(520, 466);
        tab->show();
        return tab;
    }

    // Fills in just the code and the modifiers. That is enough for printHotkey, while identifier
    // and scope keep their defaults.
    static HotKey key(const QString &code, QStringList modifiers)
    {
        HotKey hotKey;
        hotKey.keyCode = code;
        hotKey.modifiers = std::move(modifiers);
        return hotKey;
    }

    GrabsStandIn grabs;
};

TEST_F(TabHotkeyTest, AHotkeyReadsAsItsModifiersAndKeyJoinedWithPlus)
{
    struct Case
    {
        const char *name;
        HotKey hotKey;
        QString text;
    };
    // The expected texts follow the order of the modifier list, so shift then control reads "⇧ +
    // Ctrl + K". The last row goes through the recorder instead of the helper, to show that the
    // keypad flag leaves no trace in the text.
    const Case cases[] = {
        {"the default save key", key(QStringLiteral("keyS"), {QStringLiteral("control")}),
            QStringLiteral("Ctrl + S")},
        {"two modifiers", key(QStringLiteral("keyK"), {QStringLiteral("shift"), QStringLiteral("control")}),
            QStringLiteral("⇧ + Ctrl + K")},
        {"a function key alone", key(QStringLiteral("f5"), {}), QStringLiteral("F5")},
        {"every other modifier",
            key(QStringLiteral("digit1"),
                {QStringLiteral("capsLock"), QStringLiteral("alt"), QStringLiteral("meta"),
                    QStringLiteral("fn")}),
            QStringLiteral("⇪ + Alt + ⊞ + fn + 1")},
        {"the keypad's 1 reads 1",
            *HotKeyRecorder::recordable(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier),
            QStringLiteral("Ctrl + 1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TabHotkey::printHotkey(c.hotKey), c.text);
    }
}

TEST_F(TabHotkeyTest, NoGrabWhileTheTabLivesAndTheNewBossKeyAfter)
{
    // Listening must start before the tab opens; otherwise the empty list checked below would
    // prove nothing about the release.
    hotkeys().addListen();
    ASSERT_EQ(grabs.registered.size(), 1);
    auto tab = openTab();
    settleEvents(10);
    EXPECT_TRUE(grabs.registered.isEmpty()) << "the boss key is released while the tab is shown";

    // Button 0 belongs to the boss key. The click puts the tab in recording mode, and the key
    // press below is sent to the tab itself, not to the button.
    QTest::mouseClick(tab->button(0), Qt::LeftButton);
    EXPECT_EQ(tab->recording(), &hotkeys().bossKey());
    QTest::keyClick(tab.get(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(grabs.registered.isEmpty()) << "recording grabs nothing";

    // Destroying the tab makes the grab again from the current binding, so Ctrl+Alt+J is expected
    // here and not the key grabbed at the start.
    tab.reset();
    ASSERT_EQ(grabs.registered.size(), 1) << "the boss key is back";
    EXPECT_EQ(grabs.registered.first().keyCode, QStringLiteral("keyJ"));
    // The list is compared in order: the recorder puts control before alt.
    EXPECT_EQ(
        grabs.registered.first().modifiers, (QStringList {QStringLiteral("control"), QStringLiteral("alt")}));
    EXPECT_EQ(grabs.registered.first().scope, HotKeyScope::system);
    EXPECT_EQ(grabs.registered.first().identifier, Hotkeys::bossKeyId);
}

TEST_F(TabHotkeyTest, TheDialogsHotkeyTabHoldsTheBossKeyOffUntilAnotherTabIsChosen)
{
    hotkeys().addListen();
    // Created with new and no owner here; the test closes it through dismiss at the end and then
    // waits for the completion of open.
    auto *dialog = new WriteSettingDialog(WriteSettingDialog::hotkey);
    auto completion = dialog->open();
    ASSERT_TRUE(
        waitUntil([&] { return dialog->isReady() && qobject_cast<TabHotkey *>(dialog->currentTab()); }));
    EXPECT_TRUE(grabs.registered.isEmpty());
    // A QPointer turns null when the widget is destroyed, which lets the test tell a tab that is
    // really gone from one that is just hidden.
    QPointer<QWidget> shown = dialog->currentTab();
    QTest::mouseClick(dialog->tabRows().at(WriteSettingDialog::background), Qt::LeftButton);
    // The discarded tab goes when the event loop deletes it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(shown.isNull());
    // The grab returns with the destruction of the hotkey tab, while the dialog itself is still
    // open on the background tab.
    ASSERT_EQ(grabs.registered.size(), 1);
    EXPECT_EQ(grabs.registered.first().identifier, Hotkeys::bossKeyId);
    EXPECT_NE(qobject_cast<TabBackground *>(dialog->currentTab()), nullptr);
    dialog->dismiss();
    EXPECT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
}

TEST_F(TabHotkeyTest, ARefusedBossKeyIsToldWhenTheTabGoes)
{
    auto tab = openTab();
    // Set after the tab has opened, so the failing call is the one made during the tab's
    // destruction. The exception must not escape from there; its text has to arrive as a toast
    // instead.
    grabs.refusal = QStringLiteral("该快捷键已被其他程序占用");
    tab.reset();
    EXPECT_TRUE(grabs.registered.isEmpty());
    EXPECT_TRUE(toasts.contains(grabs.refusal)) << toasts.join('|').toStdString();
}

TEST_F(TabHotkeyTest, RecordingKeepsTheLastCombinationUntilAClickElsewhere)
{
    auto tab = openTab();
    // Button 2 is the chapter composing entry, whose binding is still the default Ctrl+K when the
    // table below starts.
    QTest::mouseClick(tab->button(2), Qt::LeftButton);
    EXPECT_EQ(tab->recording(), &hotkeys().chapterComposing());
    EXPECT_EQ(toasts.value(0), TabHotkey::recordingText);

    struct Press
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString shown;
    };
    // The rows build on each other within one recording. The first two leave Ctrl+K alone, the
    // third stores Shift+Ctrl+K, and the fourth overwrites that with Alt+F7, which shows that an
    // accepted combination does not end the recording.
    const Press presses[] = {
        {"a modifier alone records nothing", Qt::Key_Control, Qt::ControlModifier,
            QStringLiteral("Ctrl + K")},
        {"a plain letter records nothing", Qt::Key_A, Qt::NoModifier, QStringLiteral("Ctrl + K")},
        {"Ctrl+Shift+K", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("⇧ + Ctrl + K")},
        {"a second combination replaces it", Qt::Key_F7, Qt::AltModifier, QStringLiteral("Alt + F7")},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(p.name);
        QTest::keyClick(tab.get(), p.key, p.modifiers);
        EXPECT_EQ(TabHotkey::printHotkey(hotkeys().chapterComposing().hotKey()), p.shown);
        // The button's accessible name has to follow the binding at once, without the tab being
        // opened again.
        EXPECT_EQ(tab->button(2)->accessibleName(), p.shown);
    }
    // Gives the write to storage time to finish before the raw text is read back. The comparison
    // is exact, so field order and spelling of the JSON count as part of the stored format.
    settleEvents(10);
    EXPECT_EQ(kv().readString(Hotkeys::chapterComposingId, QString()).toStdString(),
        R"({"keyCode":"f7","modifiers":["alt"],"identifier":"hk_chapter_composing","scope":"inapp"})");

    // An empty spot near the corner of the tab, away from the buttons. Clicking there ends the
    // recording, so the Ctrl+L that follows must change nothing.
    QTest::mouseClick(tab.get(), Qt::LeftButton, Qt::NoModifier, QPoint(510, 450));
    EXPECT_EQ(tab->recording(), nullptr);
    QTest::keyClick(tab.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(hotkeys().chapterComposing().hotKey().keyCode, QStringLiteral("f7")) << "no longer recording";
    EXPECT_EQ(hotkeys().saveChapter().hotKey().keyCode, QStringLiteral("keyS")) << "the others stay";
}

TEST_F(TabHotkeyTest, ATakenCombinationIsRefusedWithItsHolderAndTheEarlierKeyStays)
{
    // An empty quickInput means nothing is stored and control applies. An empty holder means the
    // combination must be accepted. An empty stored text next to a holder skips the comparison
    // with a literal, leaving just the check that the binding did not change.
    struct Case
    {
        const char *name;
        int entry;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString quickInput;
        QString holder;
        QString stored;
    };
    // Order matters, because accepted keys stay for the rows after them. The save entry must still
    // be on Ctrl+S for the first, second and fourth rows; it moves to Alt+1 in the sixth and to
    // Shift+Ctrl+J in the seventh.
    const Case cases[] = {
        {"the find key", 1, Qt::Key_F, Qt::ControlModifier, QString(), QStringLiteral("查找"),
            QStringLiteral("Ctrl + S")},
        {"a digit with the quick-input modifier", 1, Qt::Key_1, Qt::ControlModifier, QString(),
            QStringLiteral("快捷输入"), QStringLiteral("Ctrl + S")},
        {"a keypad digit with the quick-input modifier", 2, Qt::Key_0, Qt::AltModifier | Qt::KeypadModifier,
            QStringLiteral("alt"), QStringLiteral("快捷输入"), QStringLiteral("Ctrl + K")},
        {"the boss key on the save key", 0, Qt::Key_S, Qt::ControlModifier, QString(),
            QStringLiteral("保存章节"), QString()},
        {"another entry's key", 3, Qt::Key_K, Qt::ControlModifier, QString(),
            hotkeys().chapterComposing().name(), QString()},
        {"a digit with another modifier is free", 1, Qt::Key_1, Qt::AltModifier, QString(), QString(),
            QStringLiteral("Alt + 1")},
        {"a free key is accepted", 1, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier, QString(),
            QString(), QStringLiteral("⇧ + Ctrl + J")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Done before the tab opens, since the modifier decides which digits are taken: with
        // control in force Ctrl+1 is refused and Alt+1 is free, with alt stored Alt+0 is refused.
        if (c.quickInput.isEmpty())
            waitFor(kv().remove(Hotkeys::quickInputKey));
        else
            waitFor(kv().setString(Hotkeys::quickInputKey, c.quickInput));
        auto tab = openTab();
        SpecificHotkey *entry = tab->entries().at(c.entry);
        const QString before = TabHotkey::printHotkey(entry->hotKey());
        QTest::mouseClick(tab->button(c.entry), Qt::LeftButton);
        // The click itself shows the recording prompt as a toast. Clearing it here lets the checks
        // below demand either no toast or exactly one.
        toasts.clear();
        QTest::keyClick(tab.get(), c.key, c.modifiers);
        const QString now = TabHotkey::printHotkey(entry->hotKey());
        if (c.holder.isEmpty()) {
            EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
            EXPECT_EQ(now, c.stored);
        } else {
            EXPECT_EQ(toasts, QStringList {QStringLiteral("该快捷键已被「%1」占用").arg(c.holder)});
            EXPECT_EQ(now, before) << "the earlier binding stays";
            if (!c.stored.isEmpty()) {
                EXPECT_EQ(now, c.stored);
            }
        }
        EXPECT_EQ(tab->button(c.entry)->accessibleName(), now);
        // The tab goes before events are settled, so pending work from this row is done before the
        // next one changes the stored modifier.
        tab.reset();
        settleEvents(10);
    }
}

TEST_F(TabHotkeyTest, TheOpenWritingPageTakesTheNewKeyWithoutARebuild)
{
    // The page is opened before the key changes, so its shortcuts start out with the old binding
    // and have to be updated in place.
    auto page = openPage(createChapter(QStringLiteral("第一章"), QStringLiteral("正文")));
    int rebuilds = 0;
    QObject::connect(page->vm(), &WritePageVm::pageRebuild, &context, [&] { ++rebuilds; });
    auto tab = openTab();
    QTest::mouseClick(tab->button(2), Qt::LeftButton);
    QTest::keyClick(tab.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    tab.reset();

    QKeySequence composing;
    // Shortcuts are found by object name, which is the hotkey's identifier. If none matches, the
    // sequence stays empty and the comparison fails.
    for (const QShortcut *key : page->editorKeys()) {
        if (key->objectName() == Hotkeys::chapterComposingId)
            composing = key->key();
    }
    EXPECT_EQ(composing, QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_K));
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(TabHotkeyTest, TheQuickInputBoxShowsTheStoredModifierAndMarksCtrlForCommand)
{
    struct Case
    {
        const char *name;
        QString stored;
        QString shown;
        int marked;
    };
    // The third row separates display from storage: meta is not in the list, so the box falls back
    // to Ctrl and marks index 0, yet the stored value must still read meta afterwards.
    const Case cases[] = {
        {"nothing stored", QString(), QStringLiteral("Ctrl"), 0},
        {"alt", QStringLiteral("alt"), QStringLiteral("Alt"), 1},
        {"meta, not offered", QStringLiteral("meta"), QStringLiteral("Ctrl"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.isEmpty())
            waitFor(kv().remove(Hotkeys::quickInputKey));
        else
            waitFor(kv().setString(Hotkeys::quickInputKey, c.stored));
        auto tab = openTab();
        ASSERT_NE(tab->quickInputBox(), nullptr);
        EXPECT_EQ(tab->quickInputBox()->text(), c.shown);
        EXPECT_EQ(tab->quickInputBox()->width(), 132);
        const SelectMenuData data = tab->quickInputBox()->data();
        EXPECT_EQ(data.selectedIndex, c.marked);
        EXPECT_EQ(data.items, (QVariantList {QStringLiteral("Ctrl"), QStringLiteral("Alt")}));
        // With nothing stored the modifier in force is control, the same default that the box
        // displays.
        EXPECT_EQ(hotkeys().quickInputModifier(), c.stored.isEmpty() ? QStringLiteral("control") : c.stored)
            << "showing stores nothing";
    }
}

TEST_F(TabHotkeyTest, AChosenModifierIsStoredAndTheWritingPageBindsItsQuickInputs)
{
    // Starting from meta makes the choice of Alt a real change for both the stored value and the
    // page's shortcuts.
    waitFor(kv().setString(Hotkeys::quickInputKey, QStringLiteral("meta")));
    auto page = openPage(createChapter(QStringLiteral("第一章"), QStringLiteral("正文")));
    // The page needs at least one quick input, or there would be no digit shortcut to look for at
    // the end.
    ASSERT_TRUE(waitFor(page->vm()->createQuickInput(QStringLiteral("“”"))));
    int rebinds = 0;
    QObject::connect(page->vm(), &WritePageVm::shortcutsChanged, &context, [&] { ++rebinds; });
    auto tab = openTab();
    tab->quickInputBox()->choose(QStringLiteral("Alt"));
    // Choosing finishes asynchronously, so the storage and the signal count are read after the box
    // shows the new text.
    ASSERT_TRUE(waitUntil([&] { return tab->quickInputBox()->text() == QStringLiteral("Alt"); }));
    EXPECT_EQ(kv().readString(Hotkeys::quickInputKey, QString()), QStringLiteral("alt"));
    EXPECT_EQ(rebinds, 1);
    // The names count from 0 and the digits from 1, so the first quick input, quickInput0, is
    // expected on Alt+1. The keys are gathered in a list because the name is not assumed to be
    // unique.
    QStringList keys;
    for (const QShortcut *key : page->editorKeys()) {
        if (key->objectName() == QStringLiteral("quickInput0"))
            keys << key->key().toString(QKeySequence::PortableText);
    }
    EXPECT_TRUE(keys.contains(QStringLiteral("Alt+1"))) << keys.join('|').toStdString();
}

} // namespace
