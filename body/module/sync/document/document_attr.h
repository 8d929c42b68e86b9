#pragma once

#include "module/sync/document/attr_mark.h"
#include "module/sync/document/column_map.h"

#include <QVariant>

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

private:
    std::shared_ptr<const AttrMark> _mark;
    QVariant _value;
};

using DocumentAttrPtr = std::shared_ptr<DocumentAttr>;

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
