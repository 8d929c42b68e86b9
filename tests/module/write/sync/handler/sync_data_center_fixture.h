#pragma once

#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "entity/po/file_value.h"
#include "entity/sync/document/document_special_client.h"
#include "module/processor/fixture/bridge_fixture.h"
#include "module/processor/fixture/writer_sample_rows.h"
#include "module/write/sync/doc_book.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/doc_book_element.h"
#include "module/write/sync/doc_book_group.h"
#include "module/write/sync/doc_book_outline.h"
#include "module/write/sync/doc_book_volume.h"
#include "module/write/sync/doc_write_record.h"
#include "module/write/sync/writer_document_types.h"

#include <QVariantMap>

// The bridge with an open writer database of uid 5 on the UI side, and documents of the seven
// types made on the worker (their marks are the worker's own).
class SyncDataCenterFixture : public BridgeFixture
{
protected:
    static constexpr qint64 uid = 5;

    void SetUp() override
    {
        BridgeFixture::SetUp();
        WriterDatabaseUi::init(dataDir, uid);
        Dataset::init(dataDir);
        startBridge();
    }

    void TearDown() override
    {
        BridgeFixture::TearDown();
        WriterDatabaseUi::closeAll();
    }

    int scalar(const QString &sql, qint64 forUid = uid)
    {
        auto statement = WriterDatabaseUi::getWriteDatabase(forUid).database().prepare(sql);
        return statement.step() ? statement.columnInt(0) : -1;
    }

    void exec(const QString &sql, qint64 forUid = uid)
    {
        WriterDatabaseUi::getWriteDatabase(forUid).database().exec(sql);
    }

    // On the worker: a document of the type with its id, every attribute taken from `values` or
    // else from the type's sample row.
    static DocumentSpecialClient document(int type, qint64 id, QVariantMap values = {})
    {
        if (!DocBook::isInitialized())
            WriterDocumentTypes::init();
        const QVariantMap sample = sampleRow(type);
        for (auto it = sample.begin(); it != sample.end(); ++it) {
            if (!values.contains(it.key()))
                values.insert(it.key(), it.value());
        }
        QList<DocumentAttrPtr> attrs;
        for (const AttrMarkPtr &mark : marksOf(type))
            attrs.append(mark->documentAttr(values.value(mark->key())));
        DocumentSpecialClient client = DocumentSpecialClient::create(type, 1, attrs);
        client.id = id;
        return client;
    }

    // On the worker: the given attributes of a type only (a change or a fill request).
    static QList<DocumentAttrPtr> someAttrs(int type, QVariantMap values)
    {
        if (!DocBook::isInitialized())
            WriterDocumentTypes::init();
        QList<DocumentAttrPtr> attrs;
        for (const AttrMarkPtr &mark : marksOf(type)) {
            if (values.contains(mark->key()))
                attrs.append(mark->documentAttr(values.value(mark->key())));
        }
        return attrs;
    }

    static QVariant file(const QString &path) { return QVariant::fromValue(FileValue {path}); }

    // A record naming one document, as a deletion hands it over.
    static DocumentClient reference(int type, qint64 id)
    {
        DocumentClient client;
        client.type = type;
        client.id = id;
        return client;
    }

private:
    static const QList<AttrMarkPtr> &marksOf(int type) { return WriterDocumentTypes::marksOf(type); }

    static QVariantMap sampleRow(int type) { return writerSampleRow(type); }
};
