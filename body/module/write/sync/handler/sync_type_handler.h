#pragma once

#include "module/sync/repository/type_handler.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// A writer document type's entity rows on the UI thread, through the "WriterDocumentTypeDao"
// handler: one task per list, named after the kind ("addChapterList", "setChapterList",
// "listByChapterIdList", "delByChapterIdList", "onDelByChapterIdList").
class SyncTypeHandler : public TypeHandler
{
public:
    struct Kind
    {
        int type = 0;
        // The kind in the task names ("Chapter").
        QString name;
        // The kind in the fill error ("BookChapter fillDocumentEntity配置错误").
        QString fillName;
        // The row fields a fill may read, and those among them that hold a file.
        QStringList fillKeys;
        QStringList fileKeys;
        // Write records: new rows start unarchived and the first-download flag travels along.
        bool writeRecord = false;
    };

    explicit SyncTypeHandler(Kind kind);

    int type() const override { return _kind.type; }
    const Kind &kind() const { return _kind; }

    QCoro::Task<> createDocumentEntity(
        std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload) override;
    QCoro::Task<> modifyDocumentEntity(
        std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload) override;
    QCoro::Task<> fillDocumentEntity(std::int64_t uid, QList<FillDocumentAttr> requests) override;
    QCoro::Task<> deleteDocumentEntity(std::int64_t uid, QList<std::int64_t> ids) override;
    QCoro::Task<QList<std::int64_t>> onDeleteDocumentEntity(
        std::int64_t uid, QList<std::int64_t> ids) override;

    // The same writes as one step of a document write ({"function", "maps" or "ids", "firstDownload"}),
    // for the UI thread to apply with the document rows in one transaction.
    nlohmann::ordered_json createStep(
        const QList<DocumentSpecialClient> &documents, bool firstDownload) const;
    nlohmann::ordered_json modifyStep(
        const QList<DocumentSpecialClient> &documents, bool firstDownload) const;
    nlohmann::ordered_json deleteStep(const QList<std::int64_t> &ids) const;

private:
    nlohmann::ordered_json step(const QString &function, const QList<DocumentSpecialClient> &documents,
        bool archive, bool firstDownload) const;
    QCoro::Task<> write(QString function, std::int64_t uid, QList<DocumentSpecialClient> documents,
        bool archive, bool firstDownload);

    Kind _kind;
};
