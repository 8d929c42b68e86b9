#pragma once

#include "editor_editable_text.h"

#include <QWidget>

// The plain multi-line editor of an outline's content: no title, session, save throttle or clock; the
// host page owns the text, the history and the saving.
class SimpleEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLimit = 10000;

    SimpleEditor(EditorEditableTextState *state, EditorEditableTextState::ChangeCallback onChange,
        QWidget *parent = nullptr);

    EditorEditableText *field() { return _field; }

private:
    EditorEditableText *_field;
};

// Shows a text read-only in the editor's styling.
class DisplayEditor : public QWidget
{
    Q_OBJECT

public:
    explicit DisplayEditor(QWidget *parent = nullptr);

    void setText(const QString &text);
    EditorEditableText *field() { return _field; }

private:
    EditorEditableText *_field;
};
