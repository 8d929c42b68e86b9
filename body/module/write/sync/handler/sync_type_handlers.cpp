#include "module/write/sync/handler/sync_type_handlers.h"

namespace {

SyncTypeHandler::Kind makeKind(
    int type, const char *name, const char *fillName, QStringList fillKeys, QStringList fileKeys = {})
{
    SyncTypeHandler::Kind kind;
    kind.type = type;
    kind.name = QString::fromLatin1(name);
    kind.fillName = QString::fromLatin1(fillName);
    kind.fillKeys = std::move(fillKeys);
    kind.fileKeys = std::move(fileKeys);
    return kind;
}

} // namespace

SyncBookGroupHandler::SyncBookGroupHandler()
    : SyncTypeHandler(makeKind(11, "BookGroup", "BookGroup", {"name", "sort"}))
{ }

SyncBookHandler::SyncBookHandler()
    : SyncTypeHandler(makeKind(12, "Book", "Book",
        {"groupId", "writeChapterId", "name", "cover", "intro", "quickInput", "fee", "sort", "trashedAt",
            "createdAt"},
        {"cover"}))
{ }

SyncBookVolumeHandler::SyncBookVolumeHandler()
    : SyncTypeHandler(makeKind(13, "Volume", "BookVolume", {"bookId", "name", "sort", "intro", "trashedAt"}))
{ }

SyncBookChapterHandler::SyncBookChapterHandler()
    : SyncTypeHandler(makeKind(14, "Chapter", "BookChapter",
        {"bookId", "volumeId", "title", "content", "wordCount", "inputCursor", "history", "sort", "trashedAt",
            "createdAt", "updatedAt"},
        {"history"}))
{ }

SyncBookOutlineHandler::SyncBookOutlineHandler()
    : SyncTypeHandler(makeKind(15, "Outline", "BookOutline",
        {"bookId", "bindId", "type", "sort", "title", "content", "wordCount", "createdAt", "updatedAt"}))
{ }

SyncBookElementHandler::SyncBookElementHandler()
    : SyncTypeHandler(makeKind(16, "Element", "BookElement",
        {"bookId", "type", "sort", "icon", "name", "intro", "group", "label", "relate", "page", "data",
            "createdAt", "updatedAt"}))
{ }

SyncWriteRecordHandler::SyncWriteRecordHandler()
    : SyncTypeHandler([] {
        SyncTypeHandler::Kind writeRecord
            = makeKind(21, "WriteRecord", "WriteRecord", {"day", "deviceId", "words"}, {"words"});
        writeRecord.writeRecord = true;
        return writeRecord;
    }())
{ }
