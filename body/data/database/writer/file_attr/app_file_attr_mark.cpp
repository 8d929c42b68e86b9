/*
 * Turns a file value into an attribute and writes its path into a column map.
 */
#include "data/database/writer/file_attr/app_file_attr_mark.h"

#include "util/app_exception.h"

std::shared_ptr<DocumentAttr> AppFileAttrMark::documentAttr(const QVariant &value) const
{
    // The type must match exactly, so a plain path string is refused too.
    if (value.metaType() != QMetaType::fromType<FileValue>())
        throw AppException(QStringLiteral("属性\"%1\"的值必须是文件").arg(key()));
    return std::make_shared<AppFileDocumentAttr>(shared_from_this(), value);
}

bool AppFileDocumentAttr::intoMap(ColumnMap &map) const
{
    map.insert(mark()->key(), FileConverter::encode(file()));
    return false;
}
