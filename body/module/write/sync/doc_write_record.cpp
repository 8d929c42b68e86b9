#include "module/write/sync/doc_write_record.h"

#include "data/database/writer/app_file_attr_mark.h"
#include "module/sync/codec/string_codec.h"
#include "module/sync/document/attr_mark_creator.h"
#include "util/app_exception.h"

#include <memory>

namespace {

struct Handles
{
    QList<AttrMarkPtr> marks;
};

thread_local std::unique_ptr<Handles> handles;

const Handles &current()
{
    if (!handles)
        throw AppException(QStringLiteral("文档类型DocWriteRecord尚未初始化"));
    return *handles;
}

} // namespace

QList<AttrMarkPtr> DocWriteRecord::init()
{
    if (handles)
        throw AppException(QStringLiteral("文档类型DocWriteRecord已初始化"));
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addIntAttr(QStringLiteral("day"), {});
    creator.addStringAttr(
        QStringLiteral("deviceId"), {.codec = &asciiCodec(), .maxLength = 32, .minLength = 32});
    creator.addFileAttr(QStringLiteral("words"), AppFileAttrMark::create(), {.diffTransfer = true});
    handles = std::make_unique<Handles>(Handles {creator.marks()});
    return handles->marks;
}

bool DocWriteRecord::isInitialized()
{
    return handles != nullptr;
}

const QList<AttrMarkPtr> &DocWriteRecord::marks()
{
    return current().marks;
}

const AttrMarkPtr &DocWriteRecord::markDay()
{
    return current().marks.at(0);
}

const AttrMarkPtr &DocWriteRecord::markDeviceId()
{
    return current().marks.at(1);
}

const AttrMarkPtr &DocWriteRecord::markWords()
{
    return current().marks.at(2);
}

DocWriteRecord::DocWriteRecord()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
