#pragma once

#include "module/editor/input_area_core.h"
#include "module/editor/printers.h"
#include "tool/channel/method_channel.h"
#include "widget/editor/editor_editable_text.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

// A key press that types the text, as a keyboard or a simple input method sends it.
inline void typeText(QWidget *w, const QString &text)
{
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &key);
}

// A focused content field over an input area's core, shown offscreen and driven by real events.
struct FieldFixture
{
    FieldFixture()
        : area(false, callbacks())
        , field(area.content())
    {
        field.resize(400, 300);
        field.show();
        QApplication::setActiveWindow(&field);
        field.setFocus();
        QApplication::processEvents();
        QObject::connect(&field, &EditorEditableText::undoRequested, &area, [this] { area.historyUndo(); });
        QObject::connect(&field, &EditorEditableText::redoRequested, &area, [this] { area.historyRedo(); });
    }

    InputAreaCore::Callbacks callbacks()
    {
        InputAreaCore::Callbacks cb;
        cb.contentChange
            = [this](const TextEditingValue &o, const TextEditingValue &n, int, ContentChangeCause c) {
                  if (c == ContentChangeCause::user)
                      userChanges << qMakePair(o.text, n.text);
              };
        return cb;
    }
    void load(const QString &text, int caret)
    {
        area.setupContent(QStringLiteral("t"), text, caret, true, false);
        field.state()->setFocused(field.hasFocus());
    }
    QString text() const { return area.getSourceContent(); }
    int caret() const { return area.content()->value().selection.extent; }
    TextEditingValue value() const { return area.content()->value(); }

    // A preedit (with its cursor at its end) and a commit, with an optional replacement range.
    void ime(const QString &preedit, const QString &commit = {}, int replaceFrom = 0, int replaceLength = 0)
    {
        QInputMethodEvent e(
            preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1)});
        e.setCommitString(commit, replaceFrom, replaceLength);
        QApplication::sendEvent(&field, &e);
    }
    // The point just right of the caret place before the character at the offset.
    QPoint pointAt(int offset) const { return field.caretRect(offset).center().toPoint() + QPoint(1, 0); }
    void clickAt(int offset) { QTest::mouseClick(&field, Qt::LeftButton, {}, pointAt(offset)); }

    QList<QPair<QString, QString>> userChanges;
    InputAreaCore area;
    EditorEditableText field;
};

// The caret plug-in's channel, recording each call.
class RecordingChannel : public MethodChannel
{
public:
    QString name() const override { return QStringLiteral("caretmend"); }
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments) override
    {
        calls << qMakePair(method, arguments.toMap());
        co_return true;
    }
    // The rectangle of the last call.
    QRect last() const
    {
        const QVariantMap &m = calls.last().second;
        return QRect(QPoint(m.value(QStringLiteral("left")).toInt(), m.value(QStringLiteral("top")).toInt()),
            QPoint(
                m.value(QStringLiteral("right")).toInt() - 1, m.value(QStringLiteral("bottom")).toInt() - 1));
    }
    QList<QPair<QString, QVariantMap>> calls;
};
