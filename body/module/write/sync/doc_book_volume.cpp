#include "module/write/sync/doc_book_volume.h"

#include "data/database/writer/file_attr/app_file_attr_mark.h"
#include "module/sync/codec/string_codec.h"
#include "module/sync/document/attr_mark_creator.h"
#include "module/write/sync/type_marks.h"

namespace {

using Marks = TypeMarks<DocBookVolume>;

} // namespace

QList<AttrMarkPtr> DocBookVolume::init()
{
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addDocumentIdAttr(QStringLiteral("bookId"), {.owner = true});
    creator.addStringAttr(QStringLiteral("name"), {.maxLength = 30, .minLength = 1});
    creator.addStringAttr(QStringLiteral("intro"), {.maxLength = 500});
    creator.addIntAttr(QStringLiteral("sort"), {});
    creator.addTrashedAtAttr();
    return Marks::install(creator.marks());
}

bool DocBookVolume::isInitialized()
{
    return Marks::isInstalled();
}

const QList<AttrMarkPtr> &DocBookVolume::marks()
{
    return Marks::marks();
}

const AttrMarkPtr &DocBookVolume::markBookId()
{
    return Marks::marks().at(0);
}

const AttrMarkPtr &DocBookVolume::markName()
{
    return Marks::marks().at(1);
}

const AttrMarkPtr &DocBookVolume::markIntro()
{
    return Marks::marks().at(2);
}

const AttrMarkPtr &DocBookVolume::markSort()
{
    return Marks::marks().at(3);
}

const AttrMarkPtr &DocBookVolume::markTrashedAt()
{
    return Marks::marks().at(4);
}

DocBookVolume::DocBookVolume()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
