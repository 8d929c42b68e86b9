#include "module/write/sync/writer_document_types.h"

#include "module/sync/document/doc_sync.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/doc_book_element.h"
#include "module/write/sync/doc_book_group.h"
#include "module/write/sync/doc_book_outline.h"
#include "module/write/sync/doc_book_volume.h"
#include "module/write/sync/doc_write_record.h"

void WriterDocumentTypes::init()
{
    DocBookGroup::init();
    DocBook::init();
    DocBookVolume::init();
    DocBookChapter::init();
    DocBookOutline::init();
    DocBookElement::init();
    DocWriteRecord::init();
}

void WriterDocumentTypes::registerWith(DocSync &sync)
{
    DocBookGroup::init();
    sync.registerType(std::make_shared<DocBookGroup>());
    DocBook::init();
    sync.registerType(std::make_shared<DocBook>());
    DocBookVolume::init();
    sync.registerType(std::make_shared<DocBookVolume>());
    DocBookChapter::init();
    sync.registerType(std::make_shared<DocBookChapter>());
    DocBookOutline::init();
    sync.registerType(std::make_shared<DocBookOutline>());
    DocBookElement::init();
    sync.registerType(std::make_shared<DocBookElement>());
    DocWriteRecord::init();
    sync.registerType(std::make_shared<DocWriteRecord>());
}
