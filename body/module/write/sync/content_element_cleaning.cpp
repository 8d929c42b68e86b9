/*
 * Two content values that put their text into a column map in two steps: intoMap inserts it as it
 * is, and afterIntoMap overwrites it with the text without links. The value itself keeps its
 * links.
 */
#include "module/write/sync/content_element_cleaning.h"

#include "entity/sync/document/attr_mark.h"
#include "module/write/sync/cleaning_helper.h"

bool ChapterContentElementCleaning::intoMap(ColumnMap &map) const
{
    map.insert(QStringLiteral("content"), value());
    return !value().toString().isEmpty();
}

// Must run once the caret is in the map, since it is read from there. For "«角»Tom‼x" with caret 7
// the map ends with "Tomx" and 3. Without an integer caret only the text is cleaned; without a
// link the map stays untouched.
void ChapterContentElementCleaning::afterIntoMap(const DocumentSpecialClient &, ColumnMap &map) const
{
    const QString key = QStringLiteral("inputCursor");
    const QVariant caret = map.value(key);
    const bool hasCaret = isIntegerValue(caret);
    const auto result
        = CleaningHelper::cleaningEContentCursor(value().toString(), hasCaret ? caret.toInt() : -1);
    if (!result)
        return;
    map.insert(QStringLiteral("content"), result->text);
    if (hasCaret)
        map.insert(key, QVariant::fromValue<qint64>(result->cursor));
}

bool OutlineContentElementCleaning::intoMap(ColumnMap &map) const
{
    map.insert(QStringLiteral("content"), value());
    return !value().toString().isEmpty();
}

void OutlineContentElementCleaning::afterIntoMap(const DocumentSpecialClient &, ColumnMap &map) const
{
    if (const auto cleaned = CleaningHelper::cleaningEContentCursor(value().toString(), -1))
        map.insert(QStringLiteral("content"), cleaned->text);
}

// Each tag is the one crossingTag returns, so a value is made again as the same subclass and keeps
// its cleaning step.
void registerElementCleaningValues()
{
    registerTaggedAttr(QString::fromLatin1(ChapterContentElementCleaning::tag),
        [](std::shared_ptr<const AttrMark> mark, QVariant value) -> DocumentAttrPtr {
            return std::make_shared<ChapterContentElementCleaning>(std::move(mark), std::move(value));
        });
    registerTaggedAttr(QString::fromLatin1(OutlineContentElementCleaning::tag),
        [](std::shared_ptr<const AttrMark> mark, QVariant value) -> DocumentAttrPtr {
            return std::make_shared<OutlineContentElementCleaning>(std::move(mark), std::move(value));
        });
}
