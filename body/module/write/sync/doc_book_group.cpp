/*
 * Declares the two attributes of the book group document, name and sort, and serves them from this
 * thread's installed list. init must run before the accessors or constructor, and the accessor
 * indexes follow its creator calls.
 */
#include "module/write/sync/doc_book_group.h"

#include "data/database/writer/file_attr/app_file_attr_mark.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "module/write/sync/type_marks.h"

namespace {

using GroupMarks = TypeMarks<DocBookGroup>;

} // namespace

QList<AttrMarkPtr> DocBookGroup::init()
{
    auto creator = AttrMarkCreator::newCreator(documentType);
    // The limits are 1 to 20, so an empty name or one of length 21 falls outside them.
    creator.addStringAttr(QStringLiteral("name"), {.maxLength = 20, .minLength = 1});
    creator.addIntAttr(QStringLiteral("sort"), {});
    return GroupMarks::install(creator.marks());
}

bool DocBookGroup::isInitialized()
{
    return GroupMarks::isInstalled();
}

const QList<AttrMarkPtr> &DocBookGroup::marks()
{
    return GroupMarks::marks();
}

const AttrMarkPtr &DocBookGroup::markName()
{
    return GroupMarks::marks().at(0);
}

const AttrMarkPtr &DocBookGroup::markSort()
{
    return GroupMarks::marks().at(1);
}

DocBookGroup::DocBookGroup()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
