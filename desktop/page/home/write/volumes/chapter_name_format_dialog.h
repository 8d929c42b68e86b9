#pragma once

#include "widget/dialog/standard_dialog.h"

#include <QCoroTask>
#include <QList>

class QRadioButton;

// Chooses how a new chapter is titled when no earlier title can be continued: "第一章" (1), "第1章"
// (2), "1章" (3) or "1 " (4). Opens on the stored choice; "确定" stores the chosen one and closes,
// "取消" and the close button keep the stored one.
class ChapterNameFormatDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit ChapterNameFormatDialog(QWidget *parent = nullptr);

    int chapterFormatIndex() const { return _index; }
    // Only the choice in the dialog changes.
    void choose(int index);
    QList<QRadioButton *> options() const { return _options; }

    void onConfirm() override;

protected:
    QWidget *createBody() override;

private:
    QCoro::Task<> confirm();

    int _index;
    bool _confirming = false;
    QList<QRadioButton *> _options;
};
