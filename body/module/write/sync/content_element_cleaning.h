#pragma once

#include "entity/sync/document/document_attr.h"

// A chapter content from the editor: the row keeps the text without element links, and the caret
// written in the same change is moved with it.
class ChapterContentElementCleaning : public StringDocumentAttr
{
public:
    static constexpr const char *tag = "chapterContentElementCleaning";

    using StringDocumentAttr::StringDocumentAttr;

    QString crossingTag() const override { return QString::fromLatin1(tag); }
    bool intoMap(ColumnMap &map) const override;
    void afterIntoMap(const DocumentSpecialClient &record, ColumnMap &map) const override;
};

// An outline content from the editor: the row keeps the text without element links.
class OutlineContentElementCleaning : public StringDocumentAttr
{
public:
    static constexpr const char *tag = "outlineContentElementCleaning";

    using StringDocumentAttr::StringDocumentAttr;

    QString crossingTag() const override { return QString::fromLatin1(tag); }
    bool intoMap(ColumnMap &map) const override;
    void afterIntoMap(const DocumentSpecialClient &record, ColumnMap &map) const override;
};

// Lets this thread make both cleaning values again when they cross from the other thread.
void registerElementCleaningValues();
