#pragma once

#include "widget/dialog/standard_dialog.h"

class PowerActions;
class QRadioButton;

// Shutting the computer down, restarting or hibernating during a stay: the stay pauses and comes
// back at the next start. Does not close by itself.
class WriteRoomShutdownDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit WriteRoomShutdownDialog(PowerActions &power, QWidget *parent = nullptr);
    ~WriteRoomShutdownDialog() override;

    int action() const { return _action; }
    void setAction(int action) { _action = action; }
    QList<QRadioButton *> choices() const { return _choices; }

    void onConfirm() override;
    // The confirm action, for those who wait for it.
    QCoro::Task<void> confirm();

protected:
    QWidget *createBody() override;

private:
    PowerActions &_power;
    int _action = 0;
    QList<QRadioButton *> _choices;
};
