#pragma once

#include "entity/vo/chapter_vo.h"
#include "widget/dialog/base_dialog.h"

#include <QList>
#include <QPair>
#include <QString>

class EditController;
class QLabel;
class QPushButton;

// The information of the chapter open in the editor: title, word count, size and times, selectable;
// for a signed-in account also the way to force the chapter's next upload whole.
class WriteChapterInfoDialog : public BaseDialog
{
    Q_OBJECT

public:
    // `uid`: the account in use (0: the offline guest).
    WriteChapterInfoDialog(ChapterInfoVo info, qint64 uid, QWidget *parent = nullptr);
    ~WriteChapterInfoDialog() override;

    // Shows the dialog for the chapter open in the editor; for an outline or nothing open, the toast
    // that says so.
    static void showFor(EditController *controller);

    // The label and value rows shown for the chapter.
    static QList<QPair<QString, QString>> rows(const ChapterInfoVo &info);
    // "yyyy.MM.dd HH:mm:ss" of a time in milliseconds, "无" for 0.
    static QString timeText(std::int64_t ms);

    QList<QLabel *> values() const { return _values; }
    // "章节内容无法同步？", or none when it is not offered.
    QPushButton *cannotSyncLink() const { return _cannotSync; }
    // The question behind the link; confirming asks for the chapter to be sent whole.
    QCoro::Task<bool> askForceSync();

protected:
    QWidget *createChild() override;
    void applyTheme() override;

private:
    ChapterInfoVo _info;
    qint64 _uid;
    QList<QLabel *> _labels;
    QList<QLabel *> _values;
    QPushButton *_cannotSync = nullptr;
};
