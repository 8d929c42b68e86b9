#pragma once

#include <QString>

// One custom sensitive word of the author, kept in the box "sensitive".
class SensitiveWord
{
public:
    static constexpr int typeId = 3;

    QString word;

    QString toString() const { return QStringLiteral("SensitiveWord{word: %1}").arg(word); }
    bool operator==(const SensitiveWord &other) const = default;
};
