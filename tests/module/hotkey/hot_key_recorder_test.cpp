/*
 * Covers which key presses may become a global hotkey and what the recorder does with them while
 * it lives. The first test asks the static rule directly, and the second sends real key events to
 * an object and counts what still reaches it. A recordable press is reported through the recorded
 * signal and withheld from its target; other presses go on as usual.
 */
#include "module/hotkey/hot_key_recorder.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

TEST(HotKeyRecorderTest, OnlyCombinationsThatAreSafeToGrabAreRecorded)
{
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Empty when the press must be refused; stored then stays empty too and is not looked at.
        std::optional<QString> keyCode;
        QStringList stored;
    };
    const Case cases[] = {
        {"Ctrl+B", Qt::Key_B, Qt::ControlModifier, QStringLiteral("keyB"), {QStringLiteral("control")}},
        {"Shift+Ctrl+K in the service's order", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier,
            QStringLiteral("keyK"), {QStringLiteral("shift"), QStringLiteral("control")}},
        {"the Windows key", Qt::Key_D, Qt::MetaModifier, QStringLiteral("keyD"), {QStringLiteral("meta")}},
        {"a function key alone", Qt::Key_F9, Qt::NoModifier, QStringLiteral("f9"), {}},
        {"the keypad's digit is the digit", Qt::Key_3, Qt::AltModifier | Qt::KeypadModifier,
            QStringLiteral("digit3"), {QStringLiteral("alt")}},
        {"a plain letter", Qt::Key_A, Qt::NoModifier, std::nullopt, {}},
        {"Shift with a letter", Qt::Key_A, Qt::ShiftModifier, std::nullopt, {}},
        {"Escape alone", Qt::Key_Escape, Qt::NoModifier, std::nullopt, {}},
        {"a lone modifier", Qt::Key_Control, Qt::ControlModifier, std::nullopt, {}},
        {"a key without a name", Qt::Key_VolumeUp, Qt::ControlModifier, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HotKey> hotKey = HotKeyRecorder::recordable(c.key, c.modifiers);
        ASSERT_EQ(hotKey.has_value(), c.keyCode.has_value());
        // The assertion above made both sides agree, so an empty result here is an expected
        // refusal and there is nothing more to compare.
        if (!hotKey)
            continue;
        EXPECT_EQ(hotKey->keyCode, *c.keyCode);
        EXPECT_EQ(hotKey->modifiers, c.stored);
    }
}

TEST(HotKeyRecorderTest, ARecordedPressIsKeptFromItsTargetOthersPassOn)
{
    struct Target : QObject
    {
        // Counts the presses that get as far as the object itself; one that the recorder keeps
        // back never arrives here.
        bool event(QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                ++presses;
            return QObject::event(event);
        }
        int presses = 0;
    } target;
    // Lives outside the block below, because it is read after the recorder is gone.
    QList<HotKey> recorded;
    {
        // The block bounds the recorder's life, so that the last press can be sent without one.
        HotKeyRecorder recorder;
        QObject::connect(&recorder, &HotKeyRecorder::recorded, &recorder,
            [&](const HotKey &hotKey) { recorded << hotKey; });
        QKeyEvent combination(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::sendEvent(&target, &combination);
        // The final true marks an automatic repeat. It is kept from the target like the first
        // press, but must not be recorded a second time.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QString(), true);
        QCoreApplication::sendEvent(&target, &repeat);
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &letter);
        EXPECT_EQ(target.presses, 1) << "only the plain letter reaches the target";
    }
    ASSERT_EQ(recorded.size(), 1) << "a key repeat is not a new combination";
    EXPECT_EQ(recorded.first().keyCode, QStringLiteral("keyS"));
    // The same combination as before now reaches the target, raising its count from 1 to 2, while
    // the recorded list stays at one.
    QKeyEvent after(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::sendEvent(&target, &after);
    EXPECT_EQ(target.presses, 2) << "nothing is kept once the recorder is gone";
    EXPECT_EQ(recorded.size(), 1);
}

} // namespace
