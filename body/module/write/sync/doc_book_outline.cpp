#include "module/write/sync/doc_book_outline.h"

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
        throw AppException(QStringLiteral("文档类型DocBookOutline尚未初始化"));
    return *handles;
}

} // namespace

QList<AttrMarkPtr> DocBookOutline::init()
{
    if (handles)
        throw AppException(QStringLiteral("文档类型DocBookOutline已初始化"));
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addDocumentIdAttr(QStringLiteral("bookId"));
    creator.addStringAttr(QStringLiteral("title"), {.maxLength = 20, .minLength = 1});
    creator.addStringAttr(QStringLiteral("content"), {.diffTransfer = true, .maxLength = 110000});
    creator.addIntAttr(QStringLiteral("type"), {});
    creator.addDocumentIdAttr(QStringLiteral("bindId"));
    creator.addIntAttr(QStringLiteral("sort"), {.defaultValue = qint64(0)});
    creator.addIntAttr(QStringLiteral("wordCount"), {.defaultValue = qint64(0)});
    creator.addCreatedAtAttr();
    creator.addUpdatedAtAttr();
    handles = std::make_unique<Handles>(Handles {creator.marks()});
    return handles->marks;
}

bool DocBookOutline::isInitialized()
{
    return handles != nullptr;
}

const QList<AttrMarkPtr> &DocBookOutline::marks()
{
    return current().marks;
}

const AttrMarkPtr &DocBookOutline::markBookId()
{
    return current().marks.at(0);
}

const AttrMarkPtr &DocBookOutline::markTitle()
{
    return current().marks.at(1);
}

const AttrMarkPtr &DocBookOutline::markContent()
{
    return current().marks.at(2);
}

const AttrMarkPtr &DocBookOutline::markType()
{
    return current().marks.at(3);
}

const AttrMarkPtr &DocBookOutline::markBindId()
{
    return current().marks.at(4);
}

const AttrMarkPtr &DocBookOutline::markSort()
{
    return current().marks.at(5);
}

const AttrMarkPtr &DocBookOutline::markWordCount()
{
    return current().marks.at(6);
}

const AttrMarkPtr &DocBookOutline::markCreatedAt()
{
    return current().marks.at(7);
}

const AttrMarkPtr &DocBookOutline::markUpdatedAt()
{
    return current().marks.at(8);
}

DocBookOutline::DocBookOutline()
    : DocumentRegister(documentType, documentLevel, marks(), true)
{ }
