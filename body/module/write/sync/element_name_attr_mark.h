#pragma once

#include "entity/sync/document/attr_mark.h"
#include "entity/sync/document/document_attr.h"

// The element's name: every value made from it tells the element-name index about the name.
class ElementNameAttrMark : public StringAttrMark
{
public:
    static std::shared_ptr<ElementNameAttrMark> create()
    {
        return std::shared_ptr<ElementNameAttrMark>(new ElementNameAttrMark());
    }
    std::shared_ptr<DocumentAttr> documentAttr(const QVariant &value) const override;

protected:
    ElementNameAttrMark() = default;
};

class NotifyElementNameChange : public StringDocumentAttr
{
public:
    using StringDocumentAttr::StringDocumentAttr;

    bool intoMap(ColumnMap &map) const override;
    void afterIntoMap(const DocumentSpecialClient &record, ColumnMap &map) const override;
};
