#pragma once

#include <QString>

// Outside text (a link, an address) for a log line: a text longer than `max` characters is cut there,
// with its length told ("…（共100000字）"), so that one line never carries a whole page of it.
inline QString logExcerpt(const QString &text, qsizetype max = 300)
{
    if (text.size() <= max)
        return text;
    qsizetype cut = max;
    // Not between the two halves of a surrogate pair.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("…（共%1字）").arg(text.size());
}
