#include "module/write/sync/doc_book_group.h"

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
        throw AppException(QStringLiteral("文档类型DocBookGroup尚未初始化"));
    return *handles;
}

} // namespace

QList<AttrMarkPtr> DocBookGroup::init()
{
    if (handles)
        throw AppException(QStringLiteral("文档类型DocBookGroup已初始化"));
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addStringAttr(QStringLiteral("name"), {.maxLength = 20, .minLength = 1});
    creator.addIntAttr(QStringLiteral("sort"), {});
    handles = std::make_unique<Handles>(Handles {creator.marks()});
    return handles->marks;
}

bool DocBookGroup::isInitialized()
{
    return handles != nullptr;
}

const QList<AttrMarkPtr> &DocBookGroup::marks()
{
    return current().marks;
}

const AttrMarkPtr &DocBookGroup::markName()
{
    return current().marks.at(0);
}

const AttrMarkPtr &DocBookGroup::markSort()
{
    return current().marks.at(1);
}

DocBookGroup::DocBookGroup()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
