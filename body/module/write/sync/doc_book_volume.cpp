/*
 * Declares the attributes of the volume document: the owning book, name, intro, sort and the
 * trashed time. init installs them for the calling thread, and the accessors and constructor then
 * look them up by the position of their creator call.
 */
#include "module/write/sync/doc_book_volume.h"

#include "data/database/writer/file_attr/app_file_attr_mark.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "module/write/sync/type_marks.h"

namespace {

using VolumeMarks = TypeMarks<DocBookVolume>;

} // namespace

QList<AttrMarkPtr> DocBookVolume::init()
{
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addDocumentIdAttr(QStringLiteral("bookId"), {.owner = true});
    creator.addStringAttr(QStringLiteral("name"), {.maxLength = 30, .minLength = 1});
    // Only an upper limit is given, so minLength keeps its default here, while name asks for at
    // least 1.
    creator.addStringAttr(QStringLiteral("intro"), {.maxLength = 500});
    creator.addIntAttr(QStringLiteral("sort"), {});
    // Takes index 4, the last one; unlike the chapter, a volume has no created or updated time.
    creator.addTrashedAtAttr();
    return VolumeMarks::install(creator.marks());
}

bool DocBookVolume::isInitialized()
{
    return VolumeMarks::isInstalled();
}

const QList<AttrMarkPtr> &DocBookVolume::marks()
{
    return VolumeMarks::marks();
}

const AttrMarkPtr &DocBookVolume::markBookId()
{
    return VolumeMarks::marks().at(0);
}

const AttrMarkPtr &DocBookVolume::markName()
{
    return VolumeMarks::marks().at(1);
}

const AttrMarkPtr &DocBookVolume::markIntro()
{
    return VolumeMarks::marks().at(2);
}

const AttrMarkPtr &DocBookVolume::markSort()
{
    return VolumeMarks::marks().at(3);
}

const AttrMarkPtr &DocBookVolume::markTrashedAt()
{
    return VolumeMarks::marks().at(4);
}

DocBookVolume::DocBookVolume()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
