#pragma once

#include "entity/sync/document/attr_mark.h"
#include "entity/sync/document/column_map.h"

#include <QVariant>

#include <functional>
#include <memory>

class DocumentSpecialClient;

// One attribute value of a document: its mark and the value.
class DocumentAttr
{
public:
    DocumentAttr(std::shared_ptr<const AttrMark> mark, QVariant value);
    virtual ~DocumentAttr() = default;

    const std::shared_ptr<const AttrMark> &mark() const { return _mark; }
    const QVariant &value() const { return _value; }
    void setValue(const QVariant &value) { _value = value; }

    // Puts the value into the row's column map under the mark's key; true asks for afterIntoMap.
    virtual bool intoMap(ColumnMap &map) const;
    // Runs once every value of the record is in the map, for values whose intoMap answered true.
    virtual void afterIntoMap(const DocumentSpecialClient &record, ColumnMap &map) const;

    QString toString() const;

    // Values of a special kind cross between the threads under their tag (empty for plain values)
    // and are made again on the receiving thread by the maker registered there for the tag.
    virtual QString crossingTag() const { return {}; }

private:
    std::shared_ptr<const AttrMark> _mark;
    QVariant _value;
};

using DocumentAttrPtr = std::shared_ptr<DocumentAttr>;

using TaggedAttrMaker = std::function<DocumentAttrPtr(std::shared_ptr<const AttrMark> mark, QVariant value)>;
// Installs this thread's maker of the values crossing under `tag` (a second one replaces it).
void registerTaggedAttr(const QString &tag, TaggedAttrMaker maker);
// The value made by this thread's maker for the tag; none when the thread has no such maker.
DocumentAttrPtr makeTaggedAttr(const QString &tag, std::shared_ptr<const AttrMark> mark, QVariant value);

class IntDocumentAttr : public DocumentAttr
{
public:
    using DocumentAttr::DocumentAttr;
};

class StringDocumentAttr : public DocumentAttr
{
public:
    using DocumentAttr::DocumentAttr;
};

class DocumentIdDocumentAttr : public DocumentAttr
{
public:
    using DocumentAttr::DocumentAttr;
};
