#pragma once

#include "entity/vo/chapter_vo.h"
#include "model/export/chapter_export_model.h"
#include "page/base_view_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The export dialog's logic: its opening values, the file-name extension shown after the field, and
// the export itself through the chapter-export model.
class ChapterExportDialogVm : public ModelViewModel<ChapterExportModel>
{
    Q_OBJECT

public:
    explicit ChapterExportDialogVm(QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;

    // One chapter: single mode with its title as the name; otherwise one file per chapter and no name.
    static int initialMode(const QList<ChapterVo> &chapters);
    static QString initialName(const QList<ChapterVo> &chapters);
    // ".zip" one file per chapter, else ".txt" or ".docx".
    static QString extension(int mode, int format);

    // True when the file was made and offered for saving.
    QCoro::Task<bool> makeExportFile(QList<ChapterVo> chapters, int mode, int format, QString name);
};
