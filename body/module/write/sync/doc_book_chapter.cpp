/*
 * Declares the attributes of the chapter document and gives access to them by position. init runs
 * the creator calls in sequence and installs the resulting list through TypeMarks for the calling
 * thread; marks, the named accessors and the constructor then read that list. The accessors use
 * fixed indexes, so the creator calls and the at() numbers must stay in step, and init has to run
 * first.
 */
#include "module/write/sync/doc_book_chapter.h"

#include "data/database/writer/file_attr/app_file_attr_mark.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "module/write/sync/type_marks.h"

namespace {

using ChapterMarks = TypeMarks<DocBookChapter>;

} // namespace

QList<AttrMarkPtr> DocBookChapter::init()
{
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addDocumentIdAttr(QStringLiteral("bookId"), {.owner = true});
    creator.addDocumentIdAttr(QStringLiteral("volumeId"), {.owner = true});
    // Third creator call, so this mark ends up at index 2, the number markTitle reads. The limits
    // are 1 to 40, so an empty title falls outside them.
    creator.addStringAttr(
        QStringLiteral("title"), {.maxLength = 40, .minLength = 1, .userResolveConflict = true});
    creator.addStringAttr(
        QStringLiteral("content"), {.diffTransfer = true, .maxLength = 110000, .userResolveConflict = true});
    creator.addIntAttr(QStringLiteral("wordCount"), {.userResolveConflict = true});
    creator.addIntAttr(QStringLiteral("sort"), {});
    creator.addTrashedAtAttr();
    creator.addCreatedAtAttr();
    creator.addUpdatedAtAttr(true);
    // The default -1 is also the minimum, so an unset value stays in range; raising min to 0 would
    // put the default outside it.
    creator.addIntAttr(
        QStringLiteral("inputCursor"), {.defaultValue = qint64(-1), .min = -1, .userResolveConflict = true});
    creator.addFileAttr(QStringLiteral("history"), AppFileAttrMark::create(),
        {.defaultValue = QVariant::fromValue(FileValue {}),
            .diffTransfer = true,
            .userResolveConflict = true});
    return ChapterMarks::install(creator.marks());
}

bool DocBookChapter::isInitialized()
{
    return ChapterMarks::isInstalled();
}

const QList<AttrMarkPtr> &DocBookChapter::marks()
{
    return ChapterMarks::marks();
}

const AttrMarkPtr &DocBookChapter::markBookId()
{
    return ChapterMarks::marks().at(0);
}

const AttrMarkPtr &DocBookChapter::markVolumeId()
{
    return ChapterMarks::marks().at(1);
}

const AttrMarkPtr &DocBookChapter::markTitle()
{
    return ChapterMarks::marks().at(2);
}

const AttrMarkPtr &DocBookChapter::markContent()
{
    return ChapterMarks::marks().at(3);
}

const AttrMarkPtr &DocBookChapter::markWordCount()
{
    return ChapterMarks::marks().at(4);
}

const AttrMarkPtr &DocBookChapter::markSort()
{
    return ChapterMarks::marks().at(5);
}

// The trashed, created and updated calls in init pass no name but still take places 6, 7 and 8.
const AttrMarkPtr &DocBookChapter::markTrashedAt()
{
    return ChapterMarks::marks().at(6);
}

const AttrMarkPtr &DocBookChapter::markCreatedAt()
{
    return ChapterMarks::marks().at(7);
}

const AttrMarkPtr &DocBookChapter::markUpdatedAt()
{
    return ChapterMarks::marks().at(8);
}

const AttrMarkPtr &DocBookChapter::markInputCursor()
{
    return ChapterMarks::marks().at(9);
}

const AttrMarkPtr &DocBookChapter::markHistory()
{
    return ChapterMarks::marks().at(10);
}

DocBookChapter::DocBookChapter()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
