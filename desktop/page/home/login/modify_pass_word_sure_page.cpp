/*
 * Builds the form for a new password and its repeat, and submits both with the ticket received as
 * page data. Each edit reports the two texts together, and the model's answer comes back through
 * refresh() as the look of the confirm button.
 */
#include "modify_pass_word_sure_page.h"

#include "desktop/page/home/login/vm/login_rules.h"
#include "login_button.h"
#include "login_link.h"
#include "login_page_parts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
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
    // Kept in a member because the confirm callback needs it long after initState() has returned.
    _ticket = pageData().toString();
    QVBoxLayout *column = pageColumn(this);
    auto *top = new QHBoxLayout;
    auto *backArrow = new LoginLink(QStringLiteral("<"), [this] { back({}); });
    backArrow->setColor(themes::colorText);
    backArrow->setFontSize(18);
    top->addWidget(backArrow);
    top->addStretch();
    column->addLayout(top);
    addHeading(column, QStringLiteral("修改密码"), QString(),
        QStringLiteral("请输入6-20位英文或数字，不支持特殊字符"));
    auto fieldsChanged = [this](const QString &) {
        // The first field is made while _repeat is still null, so nothing is reported until both
        // exist.
        if (_password && _repeat)
            vm()->fieldsChanged(_password->text(), _repeat->text());
    };
    // Captures locals by reference, which holds only because it is called within initState(). The
    // field keeps a copy of fieldsChanged, which captures just the page and so stays valid
    // afterwards.
    auto secretRow = [&](const QString &hint, AppInput *&input) {
        QBoxLayout *row = nullptr;
        QWidget *box = formRow(row);
        InputFrame::Options options;
        options.hint = hint;
        options.maxLength = LoginRules::passwordMaxLength;
        options.onChanged = fieldsChanged;
        input = new AppInput(options);
        setSecret(input->field(), false);
        row->addWidget(input, 1);
        column->addWidget(box);
    };
    secretRow(QStringLiteral("请输入密码"), _password);
    column->addSpacing(14);
    secretRow(QStringLiteral("请再次输入密码"), _repeat);
    column->addSpacing(24);
    _confirm = new LoginButton(QStringLiteral("确认"), [this] {
        // The texts are read at the press, and both go to the model along with the ticket; they
        // are not compared here.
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
