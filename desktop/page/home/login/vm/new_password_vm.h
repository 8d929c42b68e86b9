#pragma once

#include "page/base_view_model.h"

class AccountModel;
class Scheduler;

// A page that takes a new password twice and sends it with the ticket of a code check: the confirm
// button's look, the eyes of the two fields, and the checks before the password is sent. What is
// sent, and what follows a password the service took, are the page's own.
class NewPasswordVm : public BaseViewModel
{
    Q_OBJECT

public:
    QList<BaseModel *> createModels() override;

    bool confirmEnabled() const { return _confirmEnabled; }
    bool passwordVisible() const { return _passwordVisible; }
    bool repeatVisible() const { return _repeatVisible; }

    // Recomputes confirmEnabled: both fields hold text.
    void fieldsChanged(const QString &password, const QString &repeat);
    void togglePasswordVisible();
    void toggleRepeatVisible();
    // Checks the two passwords and sends them; sent() follows a password the service took.
    QCoro::Task<> modifyPassword(QString password, QString repeat, QString ticket);

signals:
    void changed();

protected:
    // With `rulesFirst` a press while a field is empty tells the password's rules; otherwise it does
    // nothing until both fields hold text.
    NewPasswordVm(Scheduler &scheduler, bool rulesFirst, QObject *parent);

    // Sends the new password with the ticket; true once the service took it.
    virtual QCoro::Task<bool> send(AccountModel &account, QString password, QString ticket) = 0;
    virtual void sent() = 0;

private:
    Scheduler &_scheduler;
    const bool _rulesFirst;
    bool _confirmEnabled = false;
    bool _passwordVisible = false;
    bool _repeatVisible = false;
    bool _busy = false;
};
