#pragma once

#include "data/database/writer/file_attr/file_converter.h"
#include "entity/sync/document/attr_mark.h"
#include "entity/sync/document/document_attr.h"

// The file attribute of the writer's documents: the value is a file, the entity row holds its path.
class AppFileAttrMark : public FileAttrMark
{
public:
    static std::shared_ptr<AppFileAttrMark> create()
    {
        return std::shared_ptr<AppFileAttrMark>(new AppFileAttrMark());
    }
    // Accepts only a file value; anything else is a type error.
    std::shared_ptr<DocumentAttr> documentAttr(const QVariant &value) const override;

protected:
    AppFileAttrMark() = default;
};

class AppFileDocumentAttr : public DocumentAttr
{
public:
    using DocumentAttr::DocumentAttr;

    FileValue file() const { return value().value<FileValue>(); }
    // Stores the path text under the mark's key.
    bool intoMap(ColumnMap &map) const override;
};
