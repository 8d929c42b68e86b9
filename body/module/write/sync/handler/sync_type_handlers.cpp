/*
 * Describes each writer document type as data: its number, its calls, the columns a fill may read
 * and which of them hold files. The constructors pass such a Kind to SyncTypeHandler, which does
 * the work, so they hold no row logic of their own. A column left out of the first list makes
 * fillDocumentEntity() throw when it is asked for.
 */
#include "module/write/sync/handler/sync_type_handlers.h"

namespace {

using EntityCalls = WriterDocumentTypeDaoCalls;

// The second key list marks columns within the first one, because a key outside fillKeys is
// refused before the file test. writeRecord stays false here, and SyncWriteRecordHandler sets it
// afterwards.
template<typename K>
SyncTypeHandler::Kind makeKind(
    int type, const char *fillName, QStringList fillKeys, QStringList fileKeys = {})
{
    SyncTypeHandler::Kind kind;
    kind.type = type;
    kind.calls = SyncTypeHandler::KindCalls::of<K>();
    kind.fillName = QString::fromLatin1(fillName);
    kind.fillKeys = std::move(fillKeys);
    kind.fileKeys = std::move(fileKeys);
    return kind;
}

} // namespace

SyncBookGroupHandler::SyncBookGroupHandler()
    : SyncTypeHandler(makeKind<EntityCalls::BookGroup>(11, "BookGroup", {"name", "sort"}))
{ }

SyncBookHandler::SyncBookHandler()
    : SyncTypeHandler(makeKind<EntityCalls::Book>(12, "Book",
        {"groupId", "writeChapterId", "name", "cover", "intro", "quickInput", "fee", "sort", "trashedAt",
            "createdAt"},
        {"cover"}))
{ }

SyncBookVolumeHandler::SyncBookVolumeHandler()
    : SyncTypeHandler(
        makeKind<EntityCalls::Volume>(13, "BookVolume", {"bookId", "name", "sort", "intro", "trashedAt"}))
{ }

SyncBookChapterHandler::SyncBookChapterHandler()
    : SyncTypeHandler(makeKind<EntityCalls::Chapter>(14, "BookChapter",
        {"bookId", "volumeId", "title", "content", "wordCount", "inputCursor", "history", "sort", "trashedAt",
            "createdAt", "updatedAt"},
        {"history"}))
{ }

SyncBookOutlineHandler::SyncBookOutlineHandler()
    : SyncTypeHandler(makeKind<EntityCalls::Outline>(15, "BookOutline",
        {"bookId", "bindId", "type", "sort", "title", "content", "wordCount", "createdAt", "updatedAt"}))
{ }

SyncBookElementHandler::SyncBookElementHandler()
    : SyncTypeHandler(makeKind<EntityCalls::Element>(16, "BookElement",
        {"bookId", "type", "sort", "icon", "name", "intro", "group", "label", "relate", "page", "data",
            "createdAt", "updatedAt"}))
{ }

SyncWriteRecordHandler::SyncWriteRecordHandler()
    : SyncTypeHandler([] {
        // The base class takes a finished Kind, so a lambda sets the flag before the base is
        // constructed.
        SyncTypeHandler::Kind writeRecord
            = makeKind<EntityCalls::WriteRecord>(21, "WriteRecord", {"day", "deviceId", "words"}, {"words"});
        writeRecord.writeRecord = true;
        return writeRecord;
    }())
{ }
