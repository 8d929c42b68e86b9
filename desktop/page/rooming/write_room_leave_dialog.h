#pragma once

#include "widget/dialog/base_dialog.h"

class QLabel;

// A completed stay: its target and, for a word target, the time it took, else the words typed.
class WriteRoomLeaveDialog : public BaseDialog
{
    Q_OBJECT

public:
    WriteRoomLeaveDialog(QString target, QString label, QString value, QWidget *parent = nullptr);
    ~WriteRoomLeaveDialog() override;

    QStringList texts() const;

protected:
    QWidget *createChild() override;

private:
    QString _target;
    QString _label;
    QString _value;
    QList<QLabel *> _texts;
};
