/*
 * Works out the export dialog's opening mode, name and extension from the chapters and settings it
 * is given, and passes the export itself to its ChapterExportModel as a list of ids in the given
 * order.
 */
#include "chapter_export_dialog_vm.h"

ChapterExportDialogVm::ChapterExportDialogVm(QObject *parent)
    : ModelViewModel<ChapterExportModel>(false, parent)
{ }

QList<BaseModel *> ChapterExportDialogVm::createModels()
{
    return {new ChapterExportModel(this)};
}

// An empty list also gets the per-chapter mode.
int ChapterExportDialogVm::initialMode(const QList<ChapterVo> &chapters)
{
    return chapters.size() == 1 ? ChapterExportModel::single : ChapterExportModel::perChapter;
}

QString ChapterExportDialogVm::initialName(const QList<ChapterVo> &chapters)
{
    return chapters.size() == 1 ? chapters.first().title : QString();
}

// The format has no effect in per-chapter mode; in the other modes everything but word gives
// ".txt".
QString ChapterExportDialogVm::extension(int mode, int format)
{
    if (mode == ChapterExportModel::perChapter)
        return QStringLiteral(".zip");
    return format == ChapterExportModel::word ? QStringLiteral(".docx") : QStringLiteral(".txt");
}

QCoro::Task<bool> ChapterExportDialogVm::makeExportFile(
    QList<ChapterVo> chapters, int mode, int format, QString name)
{
    QList<std::int64_t> ids;
    for (const ChapterVo &chapter : chapters)
        ids.append(chapter.id);
    auto making = model()->makeExportFile(ids, mode, format, name);
    const bool done = co_await std::move(making);
    co_return done;
}
