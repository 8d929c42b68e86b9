#include "module/write/sync/doc_book.h"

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
        throw AppException(QStringLiteral("文档类型DocBook尚未初始化"));
    return *handles;
}

} // namespace

QList<AttrMarkPtr> DocBook::init()
{
    if (handles)
        throw AppException(QStringLiteral("文档类型DocBook已初始化"));
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addDocumentIdAttr(QStringLiteral("groupId"));
    creator.addDocumentIdAttr(QStringLiteral("writeChapterId"));
    creator.addStringAttr(QStringLiteral("name"), {.maxLength = 20, .minLength = 1});
    creator.addFileAttr(QStringLiteral("cover"), AppFileAttrMark::create(), {});
    creator.addStringAttr(QStringLiteral("intro"), {.maxLength = 500});
    creator.addIntAttr(QStringLiteral("fee"), {});
    creator.addIntAttr(QStringLiteral("sort"), {});
    creator.addTrashedAtAttr();
    creator.addStringAttr(QStringLiteral("quickInput"), {.defaultValue = QString(""), .maxLength = 1100});
    creator.addCreatedAtAttr();
    handles = std::make_unique<Handles>(Handles {creator.marks()});
    return handles->marks;
}

bool DocBook::isInitialized()
{
    return handles != nullptr;
}

const QList<AttrMarkPtr> &DocBook::marks()
{
    return current().marks;
}

const AttrMarkPtr &DocBook::markGroupId()
{
    return current().marks.at(0);
}

const AttrMarkPtr &DocBook::markWriteChapterId()
{
    return current().marks.at(1);
}

const AttrMarkPtr &DocBook::markName()
{
    return current().marks.at(2);
}

const AttrMarkPtr &DocBook::markCover()
{
    return current().marks.at(3);
}

const AttrMarkPtr &DocBook::markIntro()
{
    return current().marks.at(4);
}

const AttrMarkPtr &DocBook::markFee()
{
    return current().marks.at(5);
}

const AttrMarkPtr &DocBook::markSort()
{
    return current().marks.at(6);
}

const AttrMarkPtr &DocBook::markTrashedAt()
{
    return current().marks.at(7);
}

const AttrMarkPtr &DocBook::markQuickInput()
{
    return current().marks.at(8);
}

const AttrMarkPtr &DocBook::markCreatedAt()
{
    return current().marks.at(9);
}

DocBook::DocBook()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
