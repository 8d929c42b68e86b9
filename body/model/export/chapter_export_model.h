#pragma once

#include "page/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>

// Writes chosen chapters to a file in the cache folder and offers it for saving ("导出章节").
class ChapterExportModel : public BaseModel
{
    Q_OBJECT

public:
    enum Mode { single = 1, perChapter = 2, merged = 3 }; // 单章导出, 分章导出, 合并导出
    enum Format { text = 1, word = 2 };

    using BaseModel::BaseModel;

    // Behind the view model's waiting dialog: makes the file and starts the save dialog without
    // waiting for it. False after a failure message.
    QCoro::Task<bool> makeExportFile(QList<std::int64_t> chapterIds, int mode, int format, QString fileName);

    // The file made in the folder, or none (a merged export in an unknown format). Single: the first
    // chapter's text. Per chapter: a zip of one file per chapter named by its title (the same title
    // twice gets " (2)"), made in a folder "zip<seconds>". Merged: every chapter's title line and
    // text, two line breaks apart. Fails with "加载章节内容失败" when any chapter cannot be read.
    // The save dialog for the made file; the copy's failure is a failure toast.
    static QCoro::Task<> offer(QString file);

    static std::optional<QString> makeFile(const QString &folder, const QList<std::int64_t> &chapterIds,
        int mode, int format, const QString &fileName, qint64 nowSeconds);
};
