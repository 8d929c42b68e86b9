#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the book's quick-input phrases may hold: no ";" (it separates them where they are stored),
// no empty phrase, no phrase twice, and at most `maxCount` of them.
class QuickInputRule
{
public:
    static constexpr int maxLength = 10;
    static constexpr int maxCount = 100;
    // How many phrases the number keys reach (digits 1 to 9, then 0 for the tenth).
    static constexpr int keyed = 10;

    // The toast that refuses the phrase, or none when it may be added.
    static std::optional<QString> refusal(const QString &phrase, const QStringList &existing);
    // The toast that refuses one more phrase ("数量已达上限"), or none.
    static std::optional<QString> countRefusal(const QStringList &existing);
};
