#include "module/write/sync/doc_write_record.h"

#include "data/database/writer/file_attr/app_file_attr_mark.h"
#include "module/sync/codec/string_codec.h"
#include "module/sync/document/attr_mark_creator.h"
#include "module/write/sync/type_marks.h"

namespace {

using Marks = TypeMarks<DocWriteRecord>;

} // namespace

QList<AttrMarkPtr> DocWriteRecord::init()
{
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addIntAttr(QStringLiteral("day"), {});
    creator.addStringAttr(
        QStringLiteral("deviceId"), {.codec = &asciiCodec(), .maxLength = 32, .minLength = 32});
    creator.addFileAttr(QStringLiteral("words"), AppFileAttrMark::create(), {.diffTransfer = true});
    return Marks::install(creator.marks());
}

bool DocWriteRecord::isInitialized()
{
    return Marks::isInstalled();
}

const QList<AttrMarkPtr> &DocWriteRecord::marks()
{
    return Marks::marks();
}

const AttrMarkPtr &DocWriteRecord::markDay()
{
    return Marks::marks().at(0);
}

const AttrMarkPtr &DocWriteRecord::markDeviceId()
{
    return Marks::marks().at(1);
}

const AttrMarkPtr &DocWriteRecord::markWords()
{
    return Marks::marks().at(2);
}

DocWriteRecord::DocWriteRecord()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
