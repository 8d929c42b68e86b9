#include "module/write/sync/doc_book_element.h"

#include "data/database/writer/app_file_attr_mark.h"
#include "module/sync/codec/string_codec.h"
#include "module/sync/document/attr_mark_creator.h"
#include "module/write/sync/element_name_attr_mark.h"
#include "module/write/sync/writer_element_hooks.h"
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
        throw AppException(QStringLiteral("文档类型DocBookElement尚未初始化"));
    return *handles;
}

} // namespace

QList<AttrMarkPtr> DocBookElement::init()
{
    if (handles)
        throw AppException(QStringLiteral("文档类型DocBookElement已初始化"));
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addDocumentIdAttr(QStringLiteral("bookId"));
    creator.addIntAttr(QStringLiteral("type"), {});
    creator.addIntAttr(QStringLiteral("sort"), {});
    creator.addStringAttr(QStringLiteral("icon"), {});
    creator.addStringAttr(
        QStringLiteral("name"), {.maxLength = 110, .stringAttrMark = ElementNameAttrMark::create()});
    creator.addStringAttr(QStringLiteral("intro"), {.maxLength = 800});
    creator.addStringAttr(QStringLiteral("group"), {});
    creator.addStringAttr(QStringLiteral("label"), {});
    creator.addStringAttr(QStringLiteral("relate"), {});
    creator.addStringAttr(QStringLiteral("page"), {});
    creator.addStringAttr(QStringLiteral("data"), {});
    creator.addCreatedAtAttr();
    creator.addUpdatedAtAttr();
    handles = std::make_unique<Handles>(Handles {creator.marks()});
    return handles->marks;
}

bool DocBookElement::isInitialized()
{
    return handles != nullptr;
}

const QList<AttrMarkPtr> &DocBookElement::marks()
{
    return current().marks;
}

const AttrMarkPtr &DocBookElement::markBookId()
{
    return current().marks.at(0);
}

const AttrMarkPtr &DocBookElement::markType()
{
    return current().marks.at(1);
}

const AttrMarkPtr &DocBookElement::markSort()
{
    return current().marks.at(2);
}

const AttrMarkPtr &DocBookElement::markIcon()
{
    return current().marks.at(3);
}

const AttrMarkPtr &DocBookElement::markName()
{
    return current().marks.at(4);
}

const AttrMarkPtr &DocBookElement::markIntro()
{
    return current().marks.at(5);
}

const AttrMarkPtr &DocBookElement::markGroup()
{
    return current().marks.at(6);
}

const AttrMarkPtr &DocBookElement::markLabel()
{
    return current().marks.at(7);
}

const AttrMarkPtr &DocBookElement::markRelate()
{
    return current().marks.at(8);
}

const AttrMarkPtr &DocBookElement::markPage()
{
    return current().marks.at(9);
}

const AttrMarkPtr &DocBookElement::markData()
{
    return current().marks.at(10);
}

const AttrMarkPtr &DocBookElement::markCreatedAt()
{
    return current().marks.at(11);
}

const AttrMarkPtr &DocBookElement::markUpdatedAt()
{
    return current().marks.at(12);
}

DocBookElement::DocBookElement()
    : DocumentRegister(documentType, documentLevel, marks(), true)
{ }

void DocBookElement::onDelete(const DocumentClient &record)
{
    WriterElementHooks::elementDeleted(record);
}
