/*
 * Filters each user edit of a code field through `UpperTextInputFormatter` and restores the last
 * accepted text when the edit is refused.
 */
#include "desktop/page/rooming/room_code_field.h"

#include "desktop/page/rooming/vm/upper_text_input_formatter.h"

RoomCodeField::RoomCodeField(int length, QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(length);
    QFont mono = font();
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    mono.setPointSizeF(mono.pointSizeF() * 1.4);
    setFont(mono);
    setAlignment(Qt::AlignCenter);
    // `textEdited` is not emitted by `setText`, so the correction in `typeText` does not call
    // itself again.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { typeText(text); });
}

void RoomCodeField::typeText(const QString &text)
{
    const std::optional<QString> upper = UpperTextInputFormatter::format(text.left(maxLength()));
    // Read before `setText`, which moves the cursor to the end.
    const int cursor = cursorPosition();
    if (upper)
        _accepted = *upper;
    if (QLineEdit::text() != _accepted) {
        setText(_accepted);
        // A refused character had moved the cursor one step: typing "-" into "AB" after the A
        // gives position 2, put back to 1.
        setCursorPosition(std::min<int>(upper ? cursor : cursor - 1, _accepted.size()));
    }
}
