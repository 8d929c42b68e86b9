#include "module/write/sync/doc_book_volume.h"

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
        throw AppException(QStringLiteral("文档类型DocBookVolume尚未初始化"));
    return *handles;
}

} // namespace

QList<AttrMarkPtr> DocBookVolume::init()
{
    if (handles)
        throw AppException(QStringLiteral("文档类型DocBookVolume已初始化"));
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addDocumentIdAttr(QStringLiteral("bookId"));
    creator.addStringAttr(QStringLiteral("name"), {.maxLength = 30, .minLength = 1});
    creator.addStringAttr(QStringLiteral("intro"), {.maxLength = 500});
    creator.addIntAttr(QStringLiteral("sort"), {});
    creator.addTrashedAtAttr();
    handles = std::make_unique<Handles>(Handles {creator.marks()});
    return handles->marks;
}

bool DocBookVolume::isInitialized()
{
    return handles != nullptr;
}

const QList<AttrMarkPtr> &DocBookVolume::marks()
{
    return current().marks;
}

const AttrMarkPtr &DocBookVolume::markBookId()
{
    return current().marks.at(0);
}

const AttrMarkPtr &DocBookVolume::markName()
{
    return current().marks.at(1);
}

const AttrMarkPtr &DocBookVolume::markIntro()
{
    return current().marks.at(2);
}

const AttrMarkPtr &DocBookVolume::markSort()
{
    return current().marks.at(3);
}

const AttrMarkPtr &DocBookVolume::markTrashedAt()
{
    return current().marks.at(4);
}

DocBookVolume::DocBookVolume()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
