/*
 * Declares the attributes of the outline document and reads them back by fixed position. init
 * builds the list and installs it for the calling thread; after that the accessors and the
 * constructor take their marks from it, so an attribute added in the middle would shift the
 * indexes of those behind it.
 */
#include "module/write/sync/doc_book_outline.h"

#include "data/database/writer/file_attr/app_file_attr_mark.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "module/write/sync/type_marks.h"

namespace {

using OutlineMarks = TypeMarks<DocBookOutline>;

} // namespace

QList<AttrMarkPtr> DocBookOutline::init()
{
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addDocumentIdAttr(QStringLiteral("bookId"), {.owner = true});
    creator.addStringAttr(QStringLiteral("title"), {.maxLength = 20, .minLength = 1});
    creator.addStringAttr(QStringLiteral("content"), {.diffTransfer = true, .maxLength = 110000});
    creator.addIntAttr(QStringLiteral("type"), {});
    // Also a document id, but without the owner option, so bookId is the only attribute declared
    // as an owner here.
    creator.addDocumentIdAttr(QStringLiteral("bindId"));
    // The cast to qint64 makes the default a 64-bit integer instead of an int.
    creator.addIntAttr(QStringLiteral("sort"), {.defaultValue = qint64(0)});
    creator.addIntAttr(QStringLiteral("wordCount"), {.defaultValue = qint64(0)});
    creator.addCreatedAtAttr();
    creator.addUpdatedAtAttr();
    return OutlineMarks::install(creator.marks());
}

bool DocBookOutline::isInitialized()
{
    return OutlineMarks::isInstalled();
}

const QList<AttrMarkPtr> &DocBookOutline::marks()
{
    return OutlineMarks::marks();
}

const AttrMarkPtr &DocBookOutline::markBookId()
{
    return OutlineMarks::marks().at(0);
}

const AttrMarkPtr &DocBookOutline::markTitle()
{
    return OutlineMarks::marks().at(1);
}

const AttrMarkPtr &DocBookOutline::markContent()
{
    return OutlineMarks::marks().at(2);
}

const AttrMarkPtr &DocBookOutline::markType()
{
    return OutlineMarks::marks().at(3);
}

const AttrMarkPtr &DocBookOutline::markBindId()
{
    return OutlineMarks::marks().at(4);
}

const AttrMarkPtr &DocBookOutline::markSort()
{
    return OutlineMarks::marks().at(5);
}

const AttrMarkPtr &DocBookOutline::markWordCount()
{
    return OutlineMarks::marks().at(6);
}

const AttrMarkPtr &DocBookOutline::markCreatedAt()
{
    return OutlineMarks::marks().at(7);
}

const AttrMarkPtr &DocBookOutline::markUpdatedAt()
{
    return OutlineMarks::marks().at(8);
}

// The fourth argument true is also passed by DocBookElement; the chapter, group, volume and write
// record constructors leave it out.
DocBookOutline::DocBookOutline()
    : DocumentRegister(documentType, documentLevel, marks(), true)
{ }
