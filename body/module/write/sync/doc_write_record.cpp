/*
 * Declares the attributes of the write record document: a day, a device id and a words file. init
 * installs the marks for the calling thread, and the accessors and constructor read them back by
 * position afterwards.
 */
#include "module/write/sync/doc_write_record.h"

#include "data/database/writer/file_attr/app_file_attr_mark.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "module/write/sync/type_marks.h"

namespace {

using RecordMarks = TypeMarks<DocWriteRecord>;

} // namespace

QList<AttrMarkPtr> DocWriteRecord::init()
{
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addIntAttr(QStringLiteral("day"), {});
    // Equal limits fix the length at exactly 32, so 31 and 33 both fall outside. The codec is
    // chosen explicitly here, which the other string attributes in these document types do not do.
    creator.addStringAttr(
        QStringLiteral("deviceId"), {.codec = &asciiCodec(), .maxLength = 32, .minLength = 32});
    creator.addFileAttr(QStringLiteral("words"), AppFileAttrMark::create(), {.diffTransfer = true});
    return RecordMarks::install(creator.marks());
}

bool DocWriteRecord::isInitialized()
{
    return RecordMarks::isInstalled();
}

const QList<AttrMarkPtr> &DocWriteRecord::marks()
{
    return RecordMarks::marks();
}

const AttrMarkPtr &DocWriteRecord::markDay()
{
    return RecordMarks::marks().at(0);
}

const AttrMarkPtr &DocWriteRecord::markDeviceId()
{
    return RecordMarks::marks().at(1);
}

const AttrMarkPtr &DocWriteRecord::markWords()
{
    return RecordMarks::marks().at(2);
}

DocWriteRecord::DocWriteRecord()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
