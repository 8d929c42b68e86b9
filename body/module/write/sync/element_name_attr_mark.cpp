/*
 * Turns element name values into attributes that write themselves into the column map and report
 * the name to WriterElementHooks.
 */
#include "module/write/sync/element_name_attr_mark.h"

#include "entity/sync/document/document_special_client.h"
#include "module/write/sync/writer_element_hooks.h"

// shared_from_this needs the mark to be owned by a shared_ptr already, which create ensures.
std::shared_ptr<DocumentAttr> ElementNameAttrMark::documentAttr(const QVariant &value) const
{
    return std::make_shared<NotifyElementNameChange>(shared_from_this(), value);
}

bool NotifyElementNameChange::intoMap(ColumnMap &map) const
{
    StringDocumentAttr::intoMap(map);
    return true;
}

void NotifyElementNameChange::afterIntoMap(const DocumentSpecialClient &record, ColumnMap &map) const
{
    WriterElementHooks::elementNameChanged(record, value().toString(), map);
}
