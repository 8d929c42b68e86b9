#pragma once

#include "widget/dialog/standard_dialog.h"

#include <QPointer>

class DataBackupPageVm;
class QLineEdit;

// The WebDAV account: address, user name and password (masked). "确定" tests the account and stores
// it, "清除" removes the stored one; the close button changes nothing.
class EditWebdavDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit EditWebdavDialog(DataBackupPageVm *page, QWidget *parent = nullptr);

    QLineEdit *hostField() const { return _host; }
    QLineEdit *nameField() const { return _name; }
    QLineEdit *passwordField() const { return _password; }

    void onConfirm() override;
    void onCancel() override;

protected:
    QWidget *createBody() override;
    bool initConfirm() override { return true; }

private:
    void refreshBtnStatus();

    QPointer<DataBackupPageVm> _page;
    QLineEdit *_host = nullptr;
    QLineEdit *_name = nullptr;
    QLineEdit *_password = nullptr;
    bool _saving = false;
};
