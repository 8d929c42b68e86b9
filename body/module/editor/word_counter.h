#pragma once

#include "text_change.h"

#include <QList>
#include <QString>

// The word count of a text (EditorMarkup::wordCount), kept up to date as the text changes. A "«…»"
// token can reach far, but never past a "»": so a change is counted again only over the stretch
// between the "»" before it and the place after it where both texts count alike again. The counter
// keeps the places of every "«" and "»" to find that stretch.
class WordCounter
{
public:
    void reset(const QString &text);
    int count() const { return _count; }
    // The count of a text that differs by the change from the counted one.
    int countAfter(const QString &before, const QString &after, const TextChange &change) const;
    // Follows the change to the text whose count countAfter gave.
    void apply(const QString &after, const TextChange &change, int count);

private:
    QList<int> _opens;
    QList<int> _closes;
    int _count = 0;
};
