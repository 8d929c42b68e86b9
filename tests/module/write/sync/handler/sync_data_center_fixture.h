#pragma once

#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "entity/po/file_value.h"
#include "module/processor/fixture/bridge_fixture.h"
#include "module/sync/document/document_special_client.h"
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
    static const QList<AttrMarkPtr> &marksOf(int type)
    {
        switch (type) {
        case 11:
            return DocBookGroup::marks();
        case 12:
            return DocBook::marks();
        case 13:
            return DocBookVolume::marks();
        case 14:
            return DocBookChapter::marks();
        case 15:
            return DocBookOutline::marks();
        case 16:
            return DocBookElement::marks();
        default:
            return DocWriteRecord::marks();
        }
    }

    static QVariantMap sampleRow(int type)
    {
        const auto n = [](qint64 value) { return QVariant::fromValue(value); };
        switch (type) {
        case 11:
            return {{"name", "分组"}, {"sort", n(100)}};
        case 12:
            return {{"groupId", n(0)}, {"writeChapterId", n(0)}, {"name", "书"}, {"cover", file("")},
                {"intro", ""}, {"fee", n(0)}, {"sort", n(100)}, {"trashedAt", n(0)}, {"quickInput", ""},
                {"createdAt", n(1)}};
        case 13:
            return {{"bookId", n(0)}, {"name", "卷"}, {"intro", ""}, {"sort", n(100)}, {"trashedAt", n(0)}};
        case 14:
            return {{"bookId", n(0)}, {"volumeId", n(0)}, {"title", "第一章"}, {"content", "正文"},
                {"wordCount", n(2)}, {"sort", n(100)}, {"trashedAt", n(0)}, {"createdAt", n(1)},
                {"updatedAt", n(1)}, {"inputCursor", n(-1)}, {"history", file("")}};
        case 15:
            return {{"bookId", n(0)}, {"title", "大纲"}, {"content", ""}, {"type", n(1)}, {"bindId", n(0)},
                {"sort", n(0)}, {"wordCount", n(0)}, {"createdAt", n(1)}, {"updatedAt", n(1)}};
        case 16:
            return {{"bookId", n(0)}, {"type", n(1)}, {"sort", n(0)}, {"icon", ""}, {"name", "张三"},
                {"intro", ""}, {"group", ""}, {"label", ""}, {"relate", ""}, {"page", ""}, {"data", ""},
                {"createdAt", n(1)}, {"updatedAt", n(1)}};
        default:
            return {{"day", n(0)}, {"deviceId", QString(32, QLatin1Char('d'))}, {"words", file("w.txt")}};
        }
    }
};
