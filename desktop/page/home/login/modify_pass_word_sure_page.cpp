#include "modify_pass_word_sure_page.h"

#include "desktop/page/home/login/vm/login_rules.h"
#include "login_button.h"
#include "login_link.h"
#include "login_page_parts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/icon/glyphs.h"
#include "widget/input/app_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ModifyPassWordSurePage::ModifyPassWordSurePage(QWidget *parent)
    : StateOf<ModifyPassWordSurePageVm>(parent)
{
    markAsPage();
}

ModifyPassWordSurePage::~ModifyPassWordSurePage()
{
    disposeState();
}

void ModifyPassWordSurePage::initState()
{
    using namespace LoginPageParts;
    _ticket = pageData().toString();
    QVBoxLayout *column = pageColumn(this);
    addBackRow(column, [this] { back({}); });
    addHeading(column, QStringLiteral("修改密码"), QString(),
        QStringLiteral("请输入6-20位英文或数字，不支持特殊字符"));
    auto fieldsChanged = [this](const QString &) {
        if (_password && _repeat)
            vm()->fieldsChanged(_password->text(), _repeat->text());
    };
    column->addWidget(passwordRow(QStringLiteral("请输入密码"), fieldsChanged, _password));
    column->addSpacing(14);
    column->addWidget(passwordRow(QStringLiteral("请再次输入密码"), fieldsChanged, _repeat));
    column->addSpacing(24);
    _confirm = new LoginButton(QStringLiteral("确认"), [this] {
        detachLogged(vm()->modifyPassword(_password->text(), _repeat->text(), _ticket),
            QStringLiteral("ModifyPassWordSurePageVm.modifyPassword"));
    });
    column->addWidget(_confirm);
    column->addStretch();
    connect(vm(), &ModifyPassWordSurePageVm::changed, this, &ModifyPassWordSurePage::refresh);
    refresh();
}

void ModifyPassWordSurePage::refresh()
{
    _confirm->setActiveLook(vm()->confirmEnabled());
}
