/*
 * Defines the attributes of the book document and gives access to them by position. init adds them
 * in a fixed order and installs the list; the accessors then pick from it by index. init therefore
 * has to run before an accessor or the constructor is used.
 */
#include "module/write/sync/doc_book.h"

#include "data/database/writer/file_attr/app_file_attr_mark.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "module/write/sync/type_marks.h"

namespace {

using BookMarks = TypeMarks<DocBook>;

} // namespace

QList<AttrMarkPtr> DocBook::init()
{
    // The order of these calls sets the indexes used below: groupId is 0, name is 2, createdAt is
    // 9. An attribute inserted in between would shift the later ones, and their accessors would
    // return the wrong mark.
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
    return BookMarks::install(creator.marks());
}

bool DocBook::isInitialized()
{
    return BookMarks::isInstalled();
}

const QList<AttrMarkPtr> &DocBook::marks()
{
    return BookMarks::marks();
}

// This index and those in the accessors below are positions in init's list and must change
// together with it.
const AttrMarkPtr &DocBook::markGroupId()
{
    return BookMarks::marks().at(0);
}

const AttrMarkPtr &DocBook::markWriteChapterId()
{
    return BookMarks::marks().at(1);
}

const AttrMarkPtr &DocBook::markName()
{
    return BookMarks::marks().at(2);
}

const AttrMarkPtr &DocBook::markCover()
{
    return BookMarks::marks().at(3);
}

const AttrMarkPtr &DocBook::markIntro()
{
    return BookMarks::marks().at(4);
}

const AttrMarkPtr &DocBook::markFee()
{
    return BookMarks::marks().at(5);
}

const AttrMarkPtr &DocBook::markSort()
{
    return BookMarks::marks().at(6);
}

const AttrMarkPtr &DocBook::markTrashedAt()
{
    return BookMarks::marks().at(7);
}

const AttrMarkPtr &DocBook::markQuickInput()
{
    return BookMarks::marks().at(8);
}

const AttrMarkPtr &DocBook::markCreatedAt()
{
    return BookMarks::marks().at(9);
}

// Passes on the installed marks, the same list the accessors read.
DocBook::DocBook()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
