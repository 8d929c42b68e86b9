/*
 * Follows the program's hotkeys from defaults and stored JSON to registration with the platform
 * service. A Hotkeys object holds four combinations, of which only the boss key has system scope
 * and is handed to the service; the others are turned into Qt key combinations for use inside the
 * program. Changes are written to the settings store under the hotkey's id and read back by a
 * later Hotkeys object. A separate setting holds the quick-input modifier, which is stored under
 * one name and shown under another. A recording service stands in for the platform's grabs, so a
 * press can be sent by hand.
 */
#include "module/hotkey/hotkeys.h"
#include "testkit/case_name.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"

#include <gtest/gtest.h>

namespace {

// The platform's key grabs, as the program sees them: what is registered, and a press.
class RecordingHotkeyService : public GlobalHotkeyService
{
public:
    bool isAvailable() const override { return available; }
    QString unavailableText() const override { return available ? QString() : QStringLiteral("不可用"); }
    void registerHotKey(const HotKey &hotKey) override
    {
        // Throws before the append, so a refused combination never shows up in the registered
        // list.
        if (!refusal.isEmpty())
            throw AppException(refusal);
        registered.append(hotKey);
    }
    void unregisterAll() override { registered.clear(); }
    // Emits for whatever identifier it is given, registered or not, so a test can also send a
    // press that belongs to another hotkey.
    void press(const QString &identifier) { emit hotKeyPressed(identifier); }

    bool available = true;
    // Empty means that registrations are accepted; otherwise this is the message of the exception
    // thrown.
    QString refusal;
    QList<HotKey> registered;
};

class HotkeysTest : public ServicesTest
{
};

TEST_F(HotkeysTest, withoutSettingsTheDefaultsAreCtrlBSKU)
{
    Hotkeys keys;
    const QList<SpecificHotkey *> list = keys.getSpecificHotkeys();
    // Asserted rather than expected, because the loop below reads four entries by index.
    ASSERT_EQ(list.size(), 4);
    const QStringList ids = {QStringLiteral("hk_boss_key"), QStringLiteral("hk_save_chapter"),
        QStringLiteral("hk_chapter_composing"), QStringLiteral("hk_insert_divider")};
    const QStringList names = {QStringLiteral("老板键"), QStringLiteral("保存章节"),
        QStringLiteral("一键排版"), QStringLiteral("插入分割线")};
    const QStringList codes
        = {QStringLiteral("keyB"), QStringLiteral("keyS"), QStringLiteral("keyK"), QStringLiteral("keyU")};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(ids.at(i).toStdString());
        EXPECT_EQ(list.at(i)->id(), ids.at(i));
        EXPECT_EQ(list.at(i)->name(), names.at(i));
        EXPECT_EQ(list.at(i)->hotKey().keyCode, codes.at(i));
        EXPECT_EQ(list.at(i)->hotKey().modifiers, QStringList {QStringLiteral("control")});
        EXPECT_EQ(list.at(i)->hotKey().identifier, ids.at(i));
        // The first entry, the boss key, must work while another program has the focus; the other
        // three act inside the program only.
        EXPECT_EQ(list.at(i)->hotKey().scope, i == 0 ? HotKeyScope::system : HotKeyScope::inapp);
    }
    EXPECT_EQ(
        Hotkeys::getSingleActivator(keys.saveChapter()), QKeyCombination(Qt::ControlModifier, Qt::Key_S));
}

TEST_F(HotkeysTest, anUpdatedCombinationIsReadBackByTheNextProcess)
{
    {
        Hotkeys keys;
        HotKey changed;
        // No identifier is set here, yet the stored text below has one: it is filled in from the
        // hotkey that the combination is given to.
        changed.keyCode = QStringLiteral("f5");
        changed.modifiers = {QStringLiteral("shift"), QStringLiteral("alt")};
        changed.scope = HotKeyScope::inapp;
        keys.insertDivider().setHotKey(changed);
        waitFor(keys.updateSpecificHotkey(keys.insertDivider()));
    }
    const QString stored = kv().readString(QStringLiteral("hk_insert_divider"), QString());
    // Compares the whole text, so the order of the fields and of the modifiers is fixed as well as
    // their values.
    EXPECT_EQ(stored.toStdString(),
        R"({"keyCode":"f5","modifiers":["shift","alt"],"identifier":"hk_insert_divider","scope":"inapp"})");
    waitFor(kv().waitForWrites());
    // Opens the store again once the writes are through, so the next Hotkeys object reads what was
    // saved, as it would after a restart.
    waitFor(kv().preInit(home()));
    Hotkeys again;
    EXPECT_EQ(again.insertDivider().hotKey().keyCode, QStringLiteral("f5"));
    EXPECT_EQ(Hotkeys::getSingleActivator(again.insertDivider()),
        QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_F5));
}

struct StoredHotkeyCase
{
    const char *name;
    QString stored;
    QString keyCode;
    QStringList modifiers;
    HotKeyScope scope;
};

class StoredHotKeyTest
    : public ServicesTest
    , public ::testing::WithParamInterface<StoredHotkeyCase>
{
};

TEST_P(StoredHotKeyTest, readsTheCombinationOrTheDefault)
{
    const StoredHotkeyCase &c = GetParam();
    // The text is stored before Hotkeys is made, so the object meets it as a setting left by an
    // earlier run.
    waitFor(kv().setString(QStringLiteral("hk_save_chapter"), c.stored));
    Hotkeys keys;
    const HotKey &hotKey = keys.saveChapter().hotKey();
    EXPECT_EQ(hotKey.keyCode, c.keyCode);
    EXPECT_EQ(hotKey.modifiers, c.modifiers);
    EXPECT_EQ(hotKey.scope, c.scope);
    // The identifier comes from the hotkey, not from the text: one case stores "x" and one stores
    // none, and both must still give this id.
    EXPECT_EQ(hotKey.identifier, QStringLiteral("hk_save_chapter"));
}

// The default modifiers, expected wherever the stored text is empty or turned down.
const QStringList ctrl = {QStringLiteral("control")};

// A text is taken as a whole or not at all: with the unknown modifier "hyper" its valid keyW is
// dropped too, and keyS with Ctrl comes back. Modifiers are sorted on reading, so meta, shift,
// capsLock returns as capsLock, shift, meta. A scope is the exception, as an unknown one such as
// "global" doesn't spoil the text but counts as system.
INSTANTIATE_TEST_SUITE_P(Hotkeys, StoredHotKeyTest,
    ::testing::Values(StoredHotkeyCase {"empty text counts as absent", QString(), QStringLiteral("keyS"),
                          ctrl, HotKeyScope::inapp},
        StoredHotkeyCase {"scope other than inapp is system",
            QStringLiteral(R"({"keyCode":"keyQ","modifiers":["alt"],"identifier":"x","scope":"global"})"),
            QStringLiteral("keyQ"), {QStringLiteral("alt")}, HotKeyScope::system},
        StoredHotkeyCase {"modifiers come back in the service order",
            QStringLiteral(R"({"keyCode":"digit3","modifiers":["meta","shift","capsLock"],"scope":"inapp"})"),
            QStringLiteral("digit3"),
            {QStringLiteral("capsLock"), QStringLiteral("shift"), QStringLiteral("meta")},
            HotKeyScope::inapp},
        StoredHotkeyCase {"unknown key code keeps the default",
            QStringLiteral(R"({"keyCode":"keyÄ","modifiers":[],"scope":"inapp"})"), QStringLiteral("keyS"),
            ctrl, HotKeyScope::inapp},
        StoredHotkeyCase {"unknown modifier keeps the default",
            QStringLiteral(R"({"keyCode":"keyW","modifiers":["hyper"],"scope":"inapp"})"),
            QStringLiteral("keyS"), ctrl, HotKeyScope::inapp},
        StoredHotkeyCase {"text that is not json keeps the default", QStringLiteral("Ctrl+S"),
            QStringLiteral("keyS"), ctrl, HotKeyScope::inapp}),
    testkit::CaseName());

struct ActivatorCase
{
    const char *name;
    QStringList modifiers;
    Qt::KeyboardModifiers flags;
};

class SingleActivatorTest : public ::testing::TestWithParam<ActivatorCase>
{
};

TEST_P(SingleActivatorTest, mapsModifiersToShortcutFlags)
{
    const ActivatorCase &c = GetParam();
    HotKey hotKey;
    hotKey.keyCode = QStringLiteral("keyK");
    hotKey.modifiers = c.modifiers;
    // Built directly from a combination, so this test needs neither a settings store nor a Hotkeys
    // object.
    const SpecificHotkey combination(
        QStringLiteral("hk_chapter_composing"), QStringLiteral("一键排版"), hotKey);
    EXPECT_EQ(Hotkeys::getSingleActivator(combination), QKeyCombination(c.flags, Qt::Key_K));
}

// Qt has no modifier flag for fn or caps lock, and both become Ctrl here: shift with fn gives
// Shift and Ctrl together.
INSTANTIATE_TEST_SUITE_P(Hotkeys, SingleActivatorTest,
    ::testing::Values(ActivatorCase {"shift and fn", {QStringLiteral("shift"), QStringLiteral("fn")},
                          Qt::ShiftModifier | Qt::ControlModifier},
        ActivatorCase {"caps lock counts as control", {QStringLiteral("capsLock")}, Qt::ControlModifier},
        ActivatorCase {"alt and meta keep their flags", {QStringLiteral("alt"), QStringLiteral("meta")},
            Qt::AltModifier | Qt::MetaModifier},
        ActivatorCase {"no modifier", {}, Qt::NoModifier}),
    testkit::CaseName());

struct ModifierNameCase
{
    const char *name;
    QString given;
    QString stored; // empty: refused
    QString shown;
};

class QuickInputModifierTest
    : public ServicesTest
    , public ::testing::WithParamInterface<ModifierNameCase>
{
};

TEST_P(QuickInputModifierTest, storesTheModifierOfTheDisplayName)
{
    const ModifierNameCase &c = GetParam();
    Hotkeys keys;
    // Starts from a known value other than the default, so a refused name can be seen to leave the
    // setting alone.
    waitFor(kv().setString(Hotkeys::quickInputKey, QStringLiteral("meta")));
    if (c.stored.isEmpty()) {
        try {
            // The refusal is thrown inside the awaited call and comes out of waitFor, which is why
            // the whole wait stands in the try block.
            waitFor(keys.updateSpecificHotkeyModifierByName(c.given));
            FAIL() << "accepted";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("错误的快捷键"));
        }
        EXPECT_EQ(keys.quickInputModifier(), QStringLiteral("meta"));
        return;
    }
    waitFor(keys.updateSpecificHotkeyModifierByName(c.given));
    EXPECT_EQ(keys.quickInputModifier(), c.stored);
    // The shown name is worked out from the stored one, not remembered: "Control" is stored as
    // control and shown as Ctrl, and "Option" comes back as Alt.
    EXPECT_EQ(keys.quickInputModifierName(), c.shown);
}

// Names must match exactly, so "ctrl" in lower case is refused although "Ctrl" is accepted. Shift
// is refused in any case, as it is not among the quick-input modifiers.
INSTANTIATE_TEST_SUITE_P(Hotkeys, QuickInputModifierTest,
    ::testing::Values(
        ModifierNameCase {"Ctrl", QStringLiteral("Ctrl"), QStringLiteral("control"), QStringLiteral("Ctrl")},
        ModifierNameCase {
            "Control", QStringLiteral("Control"), QStringLiteral("control"), QStringLiteral("Ctrl")},
        ModifierNameCase {"Option", QStringLiteral("Option"), QStringLiteral("alt"), QStringLiteral("Alt")},
        ModifierNameCase {
            "Command", QStringLiteral("Command"), QStringLiteral("meta"), QStringLiteral("Command")},
        ModifierNameCase {"lower case ctrl refused", QStringLiteral("ctrl"), QString(), QString()},
        ModifierNameCase {"Shift refused", QStringLiteral("Shift"), QString(), QString()}),
    testkit::CaseName());

TEST_F(HotkeysTest, quickInputModifierDefaultsToControlAndRefusesForeignValues)
{
    Hotkeys keys;
    EXPECT_EQ(keys.quickInputModifier(), QStringLiteral("control"));
    EXPECT_EQ(keys.quickInputModifierName(), QStringLiteral("Ctrl"));
    // Written past the setter, which would have refused it. Asking for the display name must then
    // throw rather than fall back to Ctrl.
    waitFor(kv().setString(Hotkeys::quickInputKey, QStringLiteral("shift")));
    EXPECT_THROW(keys.quickInputModifierName(), AppException);
}

TEST_F(HotkeysTest, onlyTheBossKeyIsRegisteredAndItsActionRunsOnTheNextTurn)
{
    Hotkeys keys;
    RecordingHotkeyService service;
    // The service is a local of the test, so Hotkeys only borrows it and must not delete it.
    keys.setService(&service);
    int runs = 0;
    keys.bossKey().setAction([&runs] { ++runs; });
    keys.addListen();
    ASSERT_EQ(service.registered.size(), 1);
    EXPECT_EQ(service.registered.at(0).identifier, QStringLiteral("hk_boss_key"));
    EXPECT_EQ(service.registered.at(0).keyCode, QStringLiteral("keyB"));

    // A press with another hotkey's identifier must not run the boss key's action.
    service.press(QStringLiteral("hk_save_chapter"));
    service.press(QStringLiteral("hk_boss_key"));
    // The press has returned and the action has not run yet: it is put off to a later turn of the
    // event loop.
    EXPECT_EQ(runs, 0);
    waitUntil([&runs] { return runs == 1; });
    // One more turn after the first run would bring out a second one, so the count below shows
    // that the action ran exactly once.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    waitFor(keys.removeListen());
    EXPECT_TRUE(service.registered.isEmpty());
}

TEST_F(HotkeysTest, aRefusedOrUnavailableServiceLeavesNothingRegistered)
{
    Hotkeys keys;
    RecordingHotkeyService service;
    keys.setService(&service);
    service.refusal = QStringLiteral("老板键 Ctrl+B 已被其他程序占用");
    try {
        keys.addListen();
        FAIL() << "a refused grab went unreported";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), service.refusal);
    }
    // From here on nothing is refused, but the service is unavailable. That is no error for
    // addListen, which returns quietly, whereas a refused grab is thrown on to the caller.
    service.refusal.clear();
    service.available = false;
    EXPECT_NO_THROW(keys.addListen());
    // Speaks for both halves: neither the refused grab nor the unavailable service left an entry.
    EXPECT_TRUE(service.registered.isEmpty());
}

struct KeyPressCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::optional<QString> display;
};

class KeyRecorderTest : public ::testing::TestWithParam<KeyPressCase>
{
};

TEST_P(KeyRecorderTest, namesThePressedCombination)
{
    const KeyPressCase &c = GetParam();
    const std::optional<HotKey> hotKey = HotKey::fromKeyPress(c.key, c.modifiers);
    // Stops here on a mismatch, since the lines below read the result and the expected text only
    // when both are there.
    ASSERT_EQ(hotKey.has_value(), c.display.has_value());
    if (!hotKey)
        return;
    EXPECT_EQ(hotKey->displayText(), *c.display);
    // Storing and reading back must lose nothing, or a recorded combination would change after a
    // restart.
    EXPECT_EQ(HotKey::fromStored(hotKey->toStored()), *hotKey);
}

// The display text has its own order, so Ctrl with Shift reads "Shift+Ctrl+B". The keypad flag is
// dropped, which makes the keypad's 7 plain "Ctrl+7".
INSTANTIATE_TEST_SUITE_P(Hotkeys, KeyRecorderTest,
    ::testing::Values(KeyPressCase {"ctrl shift b", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier,
                          QStringLiteral("Shift+Ctrl+B")},
        KeyPressCase {"alt f4", Qt::Key_F4, Qt::AltModifier, QStringLiteral("Alt+F4")},
        KeyPressCase {
            "keypad digit", Qt::Key_7, Qt::ControlModifier | Qt::KeypadModifier, QStringLiteral("Ctrl+7")},
        KeyPressCase {"modifier alone", Qt::Key_Control, Qt::ControlModifier, std::nullopt},
        KeyPressCase {"unnamed key", Qt::Key_VolumeUp, Qt::NoModifier, std::nullopt}),
    testkit::CaseName());

} // namespace
