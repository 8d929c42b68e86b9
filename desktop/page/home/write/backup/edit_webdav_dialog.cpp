/*
 * Shows a form for address, user name and password and hands the work to DataBackupPageVm.
 * createBody builds the fields and starts a detached read of the stored account, which fills them
 * later; edits pass through refreshBtnStatus, which switches the confirm button. onConfirm and
 * onCancel start detached coroutines that close the dialog after the view model has answered. The
 * coroutines hold the dialog in a QPointer, because it may be gone when the answer arrives.
 */
#include "desktop/page/home/write/backup/edit_webdav_dialog.h"

#include "desktop/page/home/write/backup/vm/data_backup_page_vm.h"
#include "tool/tasks/detach_logged.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

StandardDialogOptions webdavButtons()
{
    StandardDialogOptions options;
    // The cancel slot carries the clear action here, so pressing it runs onCancel and removes the
    // stored account instead of merely closing.
    options.btnCancel = QStringLiteral("清除");
    options.btnConfirm = QStringLiteral("确定");
    return options;
}

} // namespace

EditWebdavDialog::EditWebdavDialog(DataBackupPageVm *page, QWidget *parent)
    : StandardDialog(webdavButtons(), {}, parent)
    , _page(page)
{ }

QWidget *EditWebdavDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 0, 24, 0);
    auto field = [body, column](const QString &label, const QString &hint) {
        column->addWidget(new QLabel(label, body));
        auto *edit = new QLineEdit(body);
        edit->setPlaceholderText(hint);
        column->addWidget(edit);
        return edit;
    };
    _host = field(QStringLiteral("WebDav网址"), QStringLiteral("请输入WebDAV网址"));
    _name = field(QStringLiteral("WebDav账号"), QStringLiteral("请输入WebDAV账号"));
    _password = field(QStringLiteral("WebDav密码"), QStringLiteral("请输入WebDAV密码"));
    _password->setEchoMode(QLineEdit::Password);
    auto *note = new QLabel(QStringLiteral("*账号密码仅保存在本设备，更换设备需重新配置"), body);
    note->setWordWrap(true);
    column->addWidget(note);
    // Connected after all three fields exist, because refreshBtnStatus reads all of them on any
    // change.
    for (QLineEdit *edit : {_host, _name, _password})
        connect(edit, &QLineEdit::textChanged, this, [this] { refreshBtnStatus(); });

    // The stored account fills the fields once it is read.
    QPointer<EditWebdavDialog> self(this);
    // Captures nothing on purpose: parameters are copied into the coroutine frame, while captures
    // would die with the lambda object when createBody returns and the read is still running.
    auto fill = [](QPointer<EditWebdavDialog> dialog, QPointer<DataBackupPageVm> page) -> QCoro::Task<void> {
        if (!page)
            co_return;
        auto reading = page->snapshot().getWebdavConfig();
        const std::optional<WebdavConfig> stored = co_await std::move(reading);
        if (!dialog)
            co_return;
        if (stored) {
            dialog->_host->setText(stored->hostname);
            dialog->_name->setText(stored->username);
            dialog->_password->setText(stored->password);
            dialog->toggleConfirm(true);
        } else {
            dialog->_host->setFocus();
        }
    };
    detachLogged(fill(self, _page), QStringLiteral("EditWebdavDialog.initState"));
    return body;
}

void EditWebdavDialog::refreshBtnStatus()
{
    toggleConfirm(!_host->text().isEmpty() && !_name->text().isEmpty() && !_password->text().isEmpty());
}

void EditWebdavDialog::onConfirm()
{
    if (_saving || !_page)
        return;
    // Set before the coroutine starts, so a second confirm during the test of the account is
    // ignored. It is reset on either answer; after a refusal the dialog stays open with the typed
    // text for another try.
    _saving = true;
    auto save = [](QPointer<EditWebdavDialog> dialog, QPointer<DataBackupPageVm> page,
                    WebdavConfig config) -> QCoro::Task<void> {
        auto saving = page->saveWebdav(config);
        const bool saved = co_await std::move(saving);
        if (!dialog)
            co_return;
        dialog->_saving = false;
        if (saved)
            dialog->dismiss(true);
    };
    detachLogged(save(QPointer<EditWebdavDialog>(this), _page,
                     WebdavConfig {_host->text(), _name->text(), _password->text()}),
        QStringLiteral("EditWebdavDialog.onConfirm"));
}

void EditWebdavDialog::onCancel()
{
    if (!_page) {
        dismiss();
        return;
    }
    auto clear = [](QPointer<EditWebdavDialog> dialog, QPointer<DataBackupPageVm> page) -> QCoro::Task<void> {
        auto clearing = page->clearWebdav();
        co_await std::move(clearing);
        // Closes with false, where a successful save closes with true, so the two results can be
        // told apart.
        if (dialog)
            dialog->dismiss(false);
    };
    detachLogged(clear(QPointer<EditWebdavDialog>(this), _page), QStringLiteral("EditWebdavDialog.onCancel"));
}
