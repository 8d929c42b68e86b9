#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the book's quick-input phrases may hold: no ";" (it separates them where they are stored)
// and no phrase twice.
class QuickInputRule
{
public:
    static constexpr int maxLength = 10;
    // How many phrases the number keys reach (digits 1 to 9, then 0).
    static constexpr int keyed = 10;

    // The toast that refuses the phrase, or none when it may be added.
    static std::optional<QString> refusal(const QString &phrase, const QStringList &existing);
};
