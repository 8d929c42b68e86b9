#include "module/write/sync/doc_book_chapter.h"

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
        throw AppException(QStringLiteral("文档类型DocBookChapter尚未初始化"));
    return *handles;
}

} // namespace

QList<AttrMarkPtr> DocBookChapter::init()
{
    if (handles)
        throw AppException(QStringLiteral("文档类型DocBookChapter已初始化"));
    auto creator = AttrMarkCreator::newCreator(documentType);
    creator.addDocumentIdAttr(QStringLiteral("bookId"));
    creator.addDocumentIdAttr(QStringLiteral("volumeId"));
    creator.addStringAttr(
        QStringLiteral("title"), {.maxLength = 40, .minLength = 1, .userResolveConflict = true});
    creator.addStringAttr(
        QStringLiteral("content"), {.diffTransfer = true, .maxLength = 110000, .userResolveConflict = true});
    creator.addIntAttr(QStringLiteral("wordCount"), {.userResolveConflict = true});
    creator.addIntAttr(QStringLiteral("sort"), {});
    creator.addTrashedAtAttr();
    creator.addCreatedAtAttr();
    creator.addUpdatedAtAttr(true);
    creator.addIntAttr(
        QStringLiteral("inputCursor"), {.defaultValue = qint64(-1), .min = -1, .userResolveConflict = true});
    creator.addFileAttr(QStringLiteral("history"), AppFileAttrMark::create(),
        {.defaultValue = QVariant::fromValue(FileValue {}),
            .diffTransfer = true,
            .userResolveConflict = true});
    handles = std::make_unique<Handles>(Handles {creator.marks()});
    return handles->marks;
}

bool DocBookChapter::isInitialized()
{
    return handles != nullptr;
}

const QList<AttrMarkPtr> &DocBookChapter::marks()
{
    return current().marks;
}

const AttrMarkPtr &DocBookChapter::markBookId()
{
    return current().marks.at(0);
}

const AttrMarkPtr &DocBookChapter::markVolumeId()
{
    return current().marks.at(1);
}

const AttrMarkPtr &DocBookChapter::markTitle()
{
    return current().marks.at(2);
}

const AttrMarkPtr &DocBookChapter::markContent()
{
    return current().marks.at(3);
}

const AttrMarkPtr &DocBookChapter::markWordCount()
{
    return current().marks.at(4);
}

const AttrMarkPtr &DocBookChapter::markSort()
{
    return current().marks.at(5);
}

const AttrMarkPtr &DocBookChapter::markTrashedAt()
{
    return current().marks.at(6);
}

const AttrMarkPtr &DocBookChapter::markCreatedAt()
{
    return current().marks.at(7);
}

const AttrMarkPtr &DocBookChapter::markUpdatedAt()
{
    return current().marks.at(8);
}

const AttrMarkPtr &DocBookChapter::markInputCursor()
{
    return current().marks.at(9);
}

const AttrMarkPtr &DocBookChapter::markHistory()
{
    return current().marks.at(10);
}

DocBookChapter::DocBookChapter()
    : DocumentRegister(documentType, documentLevel, marks())
{ }
