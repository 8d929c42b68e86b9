/*
 * Turns typed codes into upper case before testing them; an empty text passes, so a field can be
 * cleared.
 */
#include "desktop/page/rooming/vm/upper_text_input_formatter.h"

#include <QRegularExpression>

std::optional<QString> UpperTextInputFormatter::format(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0123456789ABCDEFGHIJKLMNPQRSTUVWXYZ]*$"));
    const QString upper = text.toUpper();
    if (!pattern.match(upper).hasMatch())
        return std::nullopt;
    return upper;
}
