/*
 * Wraps an EditorEditableText in two forms: one edits a state the caller supplies, the other
 * passes no state and writes its text through the field's own.
 */
#include "simple_editor.h"

#include <QVBoxLayout>

SimpleEditor::SimpleEditor(
    EditorEditableTextState *state, EditorEditableTextState::ChangeCallback onChange, QWidget *parent)
    : QWidget(parent)
{
    // The state must not be null. The limit and the callback are set on the caller's object,
    // replacing what it had.
    state->setMaxLength(kLimit);
    state->setFocusing(0);
    state->setOnContentChanged(std::move(onChange));
    _field = new EditorEditableText(state, this);
    _field->setHint(QStringLiteral("请输入大纲内容"));
    _field->setPadding(QMargins(16, 6, 16, 65));
    QFont font = _field->textFont();
    font.setPixelSize(16);
    _field->setTextFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_field);
}

DisplayEditor::DisplayEditor(QWidget *parent)
    : QWidget(parent)
{
    _field = new EditorEditableText(nullptr, this);
    _field->setReadOnly(true);
    // Neither a click nor Tab gives it the keyboard.
    _field->setFocusPolicy(Qt::NoFocus);
    _field->setPadding(QMargins(20, 20, 20, 20));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_field);
}

void DisplayEditor::setText(const QString &text)
{
    _field->state()->setValueDirect(TextEditingValue(text));
}
