/*
 * Shows the account's settings as rows that are thrown away and built again whenever the view
 * model emits `changed`. initState() sets up the fixed title column and the unbind question, then
 * fill() reads the current values from Master and the view model into a fresh content widget.
 * Button clicks start view model coroutines, and their results come back to the page through
 * `changed`.
 */
#include "account_bind_page.h"

#include "module/account/master.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "user_page_parts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/route/local_route.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Turns a binding type into an index of _bound and _bind. fill() uses the result unchecked, so its
// three types must stay consecutive, starting at qqType: with QQ as 3, type 5 gives slot 2.
int slotOf(int type)
{
    return type - AccountBindPageVm::qqType;
}

} // namespace

AccountBindPage::AccountBindPage(QWidget *parent)
    : StateOf<AccountBindPageVm>(parent)
{
    markAsPage();
}

AccountBindPage::~AccountBindPage()
{
    disposeState();
}

// Returns null for a type outside the three slots. fill() replaces the labels and buttons, so a
// pointer obtained here must not be kept across a `changed` signal.
QLabel *AccountBindPage::boundValue(int type) const
{
    const int slot = slotOf(type);
    return slot >= 0 && slot < 3 ? _bound[slot] : nullptr;
}

OutlineBtn *AccountBindPage::bindButton(int type) const
{
    const int slot = slotOf(type);
    return slot >= 0 && slot < 3 ? _bind[slot] : nullptr;
}

void AccountBindPage::initState()
{
    _rows = UserPageParts::titledColumn(this, QStringLiteral("账号与安全"));
    // The page supplies the question as a callback, which leaves the dialog out of the view model.
    // It captures nothing and so does not depend on the page being alive.
    vm()->confirmUnbind = []() -> QCoro::Task<bool> {
        ConfirmDialog *dialog = ConfirmDialog::danger(QStringLiteral("解除绑定"),
            QStringLiteral("解除绑定后，将无法继续使用该方式登录，\n是否确认解除绑定？"));
        auto asking = dialog->showSafe();
        const bool confirmed = co_await std::move(asking);
        co_return confirmed;
    };
    connect(vm(), &AccountBindPageVm::changed, this, &AccountBindPage::fill);
    fill();
}

void AccountBindPage::fill()
{
    using namespace UserPageParts;
    if (_content) {
        _rows->removeWidget(_content);
        // Deletion waits for the event loop because `changed` may arrive while a click handler of
        // one of these old buttons is still running.
        _content->deleteLater();
    }
    _content = new QWidget;
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<AccountBindPageVm> model(vm());

    _phone = text(Master::phone(), 13, [] { return themes::colorTextDisable(); });
    _phoneButton = rowButton(QStringLiteral("更换"), [model] {
        if (model)
            detachLogged(model->changePhone(), QStringLiteral("AccountBindPageVm.changePhone"));
    });
    column->addWidget(settingRow(QStringLiteral("手机号"), _phone, _phoneButton));
    _passwordButton = rowButton(QStringLiteral("更换"), [model] {
        if (model)
            detachLogged(model->changePassword(), QStringLiteral("AccountBindPageVm.changePassword"));
    });
    column->addWidget(settingRow(QStringLiteral("密码"),
        text(QStringLiteral("******"), 13, [] { return themes::colorTextDisable(); }), _passwordButton));
    column->addWidget(divider());

    const std::pair<int, QString> thirds[] = {{AccountBindPageVm::qqType, QStringLiteral("QQ")},
        {AccountBindPageVm::wxType, QStringLiteral("微信")},
        {AccountBindPageVm::wbType, QStringLiteral("微博")}};
    for (const auto &[type, label] : thirds) {
        const QString name = AccountBindPageVm::boundName(type);
        // An empty name means the account is not bound, so the button offers binding and passes
        // true. With a name such as "Ann", it offers unbinding and passes false. The flag is fixed
        // when the row is built and renewed by the next fill().
        const bool bind = name.isEmpty();
        const int slot = slotOf(type);
        _bound[slot] = text(name, 13, [] { return themes::colorTextDisable(); });
        _bind[slot] = rowButton(bind ? QStringLiteral("绑定") : QStringLiteral("解绑"), [model, bind, type] {
            if (model)
                detachLogged(model->bindOrUnbindThirdAccount(bind, type),
                    QStringLiteral("AccountBindPageVm.bindOrUnbindThirdAccount"));
        });
        column->addWidget(settingRow(label, _bound[slot], _bind[slot]));
    }
    column->addWidget(divider());

    _gesture = new AppCheckboxText(QStringLiteral("启用图案密码"), vm()->gestureOn(), [model](bool value) {
        if (model)
            detachLogged(model->gestureChanged(value), QStringLiteral("AccountBindPageVm.gestureChanged"));
    });
    column->addWidget(settingRow(QStringLiteral("图案密码"), _gesture, nullptr));
    column->addWidget(divider());
    _devices = rowButton(QStringLiteral("管理"), [model] {
        if (model)
            detachLogged(model->manageDevices(), QStringLiteral("AccountBindPageVm.manageDevices"));
    });
    column->addWidget(settingRow(QStringLiteral("登录设备管理"), nullptr, _devices));
    column->addStretch();
    _rows->addWidget(_content, 1);
}

AccountRoute::AccountRoute(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The navigator is created without a parent; adding it to the layout makes it a child of this
    // widget.
    layout->addWidget(new LocalRoute(routeId,
        PageTable({{QStringLiteral("/"), [] { return new AccountBindPage; }, PageTransition::None, 0, true}}),
        QStringLiteral("/")));
}
