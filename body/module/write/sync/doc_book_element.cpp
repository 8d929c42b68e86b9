/*
 * Declares the attributes of the element document and passes its deletions on to the element
 * hooks. init collects the marks and installs them for the calling thread, and the accessors and
 * constructor read them back by position, so init comes first. The name differs from the other
 * strings: its mark is an ElementNameAttrMark, whose values report the name through
 * WriterElementHooks, the same class onDelete calls.
 */
#include "module/write/sync/doc_book_element.h"

#include "data/database/writer/file_attr/app_file_attr_mark.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "module/write/sync/element_name_attr_mark.h"
#include "module/write/sync/type_marks.h"
#include "module/write/sync/writer_element_hooks.h"

namespace {

using ElementMarks = TypeMarks<DocBookElement>;

} // namespace

QList<AttrMarkPtr> DocBookElement::init()
{
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addDocumentIdAttr(QStringLiteral("bookId"), {.owner = true});
    creator.addIntAttr(QStringLiteral("type"), {});
    creator.addIntAttr(QStringLiteral("sort"), {});
    creator.addStringAttr(QStringLiteral("icon"), {});
    // Supplies its own mark object; without it no NotifyElementNameChange would be made for the
    // name and the hooks would not hear of it. create returns a new object on each call, so every
    // thread that runs init gets its own mark.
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
    return ElementMarks::install(creator.marks());
}

bool DocBookElement::isInitialized()
{
    return ElementMarks::isInstalled();
}

const QList<AttrMarkPtr> &DocBookElement::marks()
{
    return ElementMarks::marks();
}

const AttrMarkPtr &DocBookElement::markBookId()
{
    return ElementMarks::marks().at(0);
}

const AttrMarkPtr &DocBookElement::markType()
{
    return ElementMarks::marks().at(1);
}

const AttrMarkPtr &DocBookElement::markSort()
{
    return ElementMarks::marks().at(2);
}

const AttrMarkPtr &DocBookElement::markIcon()
{
    return ElementMarks::marks().at(3);
}

// Fifth call in init, so index 4; inserting an attribute before the name would make this return
// another mark.
const AttrMarkPtr &DocBookElement::markName()
{
    return ElementMarks::marks().at(4);
}

const AttrMarkPtr &DocBookElement::markIntro()
{
    return ElementMarks::marks().at(5);
}

const AttrMarkPtr &DocBookElement::markGroup()
{
    return ElementMarks::marks().at(6);
}

const AttrMarkPtr &DocBookElement::markLabel()
{
    return ElementMarks::marks().at(7);
}

const AttrMarkPtr &DocBookElement::markRelate()
{
    return ElementMarks::marks().at(8);
}

const AttrMarkPtr &DocBookElement::markPage()
{
    return ElementMarks::marks().at(9);
}

const AttrMarkPtr &DocBookElement::markData()
{
    return ElementMarks::marks().at(10);
}

const AttrMarkPtr &DocBookElement::markCreatedAt()
{
    return ElementMarks::marks().at(11);
}

const AttrMarkPtr &DocBookElement::markUpdatedAt()
{
    return ElementMarks::marks().at(12);
}

DocBookElement::DocBookElement()
    : DocumentRegister(documentType, documentLevel, marks(), true)
{ }

// The record goes on unchanged. This is the deletion counterpart of
// NotifyElementNameChange::afterIntoMap, which reports names to the same hooks.
void DocBookElement::onDelete(const DocumentClient &record)
{
    WriterElementHooks::elementDeleted(record);
}
