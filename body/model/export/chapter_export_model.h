#pragma once

#include "page/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>

// Writes chosen chapters to a file in the cache folder and offers it for saving ("导出章节").
class ChapterExportModel : public BaseModel
{
    Q_OBJECT

public:
    enum Mode { single = 1, perChapter = 2, merged = 3 }; // 单章导出, 分章导出, 合并导出
    enum Format { text = 1, word = 2 };

    using BaseModel::BaseModel;

    // Behind the view model's waiting dialog: reads the chapters, writes the file off the UI thread
    // and starts the save dialog without waiting for it. False after a failure message.
    QCoro::Task<bool> makeExportFile(QList<std::int64_t> chapterIds, int mode, int format, QString fileName);

    // The save dialog for the made file; the copy's failure is a failure toast.
    static QCoro::Task<> offer(QString file);

    // What an export writes: the chosen chapters' titles and stored texts, in the chosen order.
    struct Job
    {
        QString folder;
        int mode = single;
        int format = text;
        QString fileName;
        qint64 nowSeconds = 0;
        QList<QPair<QString, QString>> chapters;
    };

    // Reads the chapters from the store (single: the first one's text only). Fails with
    // "加载章节内容失败" when any chapter cannot be read.
    static Job readChapters(const QString &folder, const QList<std::int64_t> &chapterIds, int mode,
        int format, const QString &fileName, qint64 nowSeconds);

    // Writes the job's file in its folder without touching the store, so it may run on any thread;
    // answers the file, or none (a merged export in an unknown format). Single: the text. Per
    // chapter: a zip of one file per chapter named by its title (the same title twice gets " (2)"),
    // made in a folder "zip<seconds>" that is removed afterwards. Merged: every chapter's title line
    // and text, two line breaks apart. A Word file that cannot be made fails with "文档处理错误".
    static std::optional<QString> writeFiles(const Job &job);
};
