/*
 * Prepares the writer's seven document types for a thread and looks up their attribute marks. The
 * marks belong to the running thread, so each thread that uses them has to build its own through
 * init, ensureInit or registerWith before it calls marksOf or markOf. A new type must be added to
 * those three methods and to the switch in marksOf.
 */
#include "module/write/sync/writer_document_types.h"

#include "entity/sync/document/doc_sync.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"
#include "module/write/sync/content_element_cleaning.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/doc_book_element.h"
#include "module/write/sync/doc_book_group.h"
#include "module/write/sync/doc_book_outline.h"
#include "module/write/sync/doc_book_volume.h"
#include "module/write/sync/doc_write_record.h"

// Runs the init of each type without checking whether its marks exist, unlike ensureInit, which
// can be repeated on a thread and builds just what is lacking.
void WriterDocumentTypes::init()
{
    DocBookGroup::init();
    DocBook::init();
    DocBookVolume::init();
    DocBookChapter::init();
    DocBookOutline::init();
    DocBookElement::init();
    DocWriteRecord::init();
    registerElementCleaningValues();
}

namespace {

// This thread's marks of the type, built unless they are already.
template<typename Type> void ensure()
{
    if (!Type::isInitialized())
        Type::init();
}

} // namespace

void WriterDocumentTypes::ensureInit()
{
    registerElementCleaningValues();
    ensure<DocBookGroup>();
    ensure<DocBook>();
    ensure<DocBookVolume>();
    ensure<DocBookChapter>();
    ensure<DocBookOutline>();
    ensure<DocBookElement>();
    ensure<DocWriteRecord>();
}

// Each type has its marks on this thread before its object is made and handed to the engine.
void WriterDocumentTypes::registerWith(DocSync &sync)
{
    registerElementCleaningValues();
    ensure<DocBookGroup>();
    sync.registerType(std::make_shared<DocBookGroup>());
    ensure<DocBook>();
    sync.registerType(std::make_shared<DocBook>());
    ensure<DocBookVolume>();
    sync.registerType(std::make_shared<DocBookVolume>());
    ensure<DocBookChapter>();
    sync.registerType(std::make_shared<DocBookChapter>());
    ensure<DocBookOutline>();
    sync.registerType(std::make_shared<DocBookOutline>());
    ensure<DocBookElement>();
    sync.registerType(std::make_shared<DocBookElement>());
    ensure<DocWriteRecord>();
    sync.registerType(std::make_shared<DocWriteRecord>());
}

const QList<AttrMarkPtr> &WriterDocumentTypes::marksOf(int type)
{
    switch (type) {
    case DocBookGroup::documentType:
        return DocBookGroup::marks();
    case DocBook::documentType:
        return DocBook::marks();
    case DocBookVolume::documentType:
        return DocBookVolume::marks();
    case DocBookChapter::documentType:
        return DocBookChapter::marks();
    case DocBookOutline::documentType:
        return DocBookOutline::marks();
    case DocBookElement::documentType:
        return DocBookElement::marks();
    case DocWriteRecord::documentType:
        return DocWriteRecord::marks();
    default:
        // No value is returned after this call, so the switch relies on it to throw.
        DocSync::throwUnregistered(type);
    }
}

AttrMarkPtr WriterDocumentTypes::markOf(int type, qint64 mask)
{
    // The mask must equal a mark's mask exactly. With marks 1 and 2, asking for 3 matches neither
    // and ends in the exception below.
    for (const AttrMarkPtr &mark : marksOf(type)) {
        if (mark->mask() == mask)
            return mark;
    }
    throw DocSyncException(
        SyncErrorCode::operateError, QStringLiteral("不存在的文档属性 type:%1 mask:%2").arg(type).arg(mask));
}
