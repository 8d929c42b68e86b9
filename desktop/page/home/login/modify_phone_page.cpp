/*
 * Builds the form for the new number and wires it to its view model. Edits and presses go to the
 * view model, and its changed signal comes back through refresh, which updates the code button and
 * the confirm button. The ticket is read from the page data once, at the start, and goes out with
 * the typed code on confirm.
 */
#include "modify_phone_page.h"

#include "login_button.h"
#include "login_link.h"
#include "login_page_parts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/input/app_input.h"
#include "widget/input/country_code_select_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ModifyPhonePage::ModifyPhonePage(QWidget *parent)
    : StateOf<ModifyPhonePageVm>(parent)
{
    markAsPage();
}

ModifyPhonePage::~ModifyPhonePage()
{
    disposeState();
}

void ModifyPhonePage::initState()
{
    using namespace LoginPageParts;
    _verifyTicket = pageData().toString();
    QVBoxLayout *column = pageColumn(this);
    auto *top = new QHBoxLayout;
    auto *backArrow = new LoginLink(QStringLiteral("<"), [this] { back({}); });
    backArrow->setColor(themes::colorText);
    backArrow->setFontSize(18);
    top->addWidget(backArrow);
    top->addStretch();
    column->addLayout(top);
    addHeading(column, QStringLiteral("修改手机号码"), QString(),
        QStringLiteral("更换手机号后下次登录需要使用新手机登录"));
    // phoneRow and codeRow fill in _phone and _code, so while the phone row is built _code is
    // still null; the check keeps an early edit from reading a field that does not exist yet.
    auto fieldsChanged = [this](const QString &) {
        if (_phone && _code)
            vm()->fieldsChanged(_phone->text(), _code->text());
    };
    column->addWidget(phoneRow(
        QStringLiteral("请输入新的手机号"), [this](int code) { vm()->setCountryCode(code); }, fieldsChanged,
        _country, _phone));
    column->addSpacing(14);
    column->addWidget(codeRow(
        fieldsChanged, vm()->sendButtonText(),
        [this] {
            detachLogged(
                vm()->sendValidCode(_phone->text()), QStringLiteral("ModifyPhonePageVm.sendValidCode"));
        },
        _code, _codeButton));
    column->addSpacing(24);
    _confirm = new LoginButton(QStringLiteral("确定"), [this] {
        detachLogged(vm()->checkAndChange(_code->text(), _verifyTicket),
            QStringLiteral("ModifyPhonePageVm.checkAndChange"));
    });
    column->addWidget(_confirm);
    column->addSpacing(10);
    column->addWidget(contactRow(QStringLiteral("未收到验证码? 请 ")));
    column->addStretch();
    // Connected last, as refresh uses _codeButton and _confirm without a null check; the call by
    // hand shows the starting state.
    connect(vm(), &ModifyPhonePageVm::changed, this, &ModifyPhonePage::refresh);
    refresh();
}

void ModifyPhonePage::refresh()
{
    LoginPageParts::showCodeButton(_codeButton, vm()->sendButtonText(), vm()->counting());
    _confirm->setActiveLook(vm()->confirmEnabled());
}
