/*
 * Lays out a single password field with an eye button and a confirm button, and leaves the
 * decisions to the view model. Typing, the eye and the confirm press are passed on to it, and
 * refresh reads its state back whenever it emits changed, so the widgets keep no copy of that
 * state.
 */
#include "register_page.h"

#include "desktop/page/home/login/vm/login_routes.h"
#include "desktop/page/home/login/vm/login_rules.h"
#include "eye_button.h"
#include "login_button.h"
#include "login_link.h"
#include "login_page_parts.h"
#include "widget/button/stable_btn.h"
#include "widget/icon/glyphs.h"
#include "widget/input/app_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

RegisterPage::RegisterPage(QWidget *parent)
    : StateOf<RegisterPageVm>(parent)
{
    markAsPage();
}

RegisterPage::~RegisterPage()
{
    disposeState();
}

void RegisterPage::initState()
{
    using namespace LoginPageParts;
    QVBoxLayout *column = pageColumn(this);
    auto *top = new QHBoxLayout;
    // Back to the sign-in page without a password; the cross closes the whole window.
    _back = new LoginLink(QStringLiteral("返回"), [this] { vm()->back(QString()); });
    _back->setGlyph(Glyphs::chevronLeft);
    _back->setFontSize(20);
    top->addWidget(_back);
    top->addStretch();
    top->addWidget(new CloseBtn([] { LoginRoutes::closeWindow(); }));
    column->addLayout(top);
    addHeading(column, QStringLiteral("新账号，"), QStringLiteral("请设置您的登录密码"),
        QStringLiteral("请输入6-20位英文或数字，不支持特殊字符"));

    // The row hands its field and eye button back through _password and &_eye; refresh uses both,
    // so the row must be built before the first refresh.
    column->addWidget(passwordRow(
        QStringLiteral("请输入密码"), [this](const QString &text) { vm()->passwordChanged(text); }, _password,
        [this] { vm()->togglePasswordVisible(); }, &_eye));
    column->addSpacing(24);
    _confirm = new LoginButton(QStringLiteral("确定"), [this] { vm()->setPassWord(_password->text()); });
    column->addWidget(_confirm);
    column->addStretch();

    // The signal only reports later changes, so the first look of the eye and the button comes
    // from calling refresh directly.
    connect(vm(), &RegisterPageVm::changed, this, &RegisterPage::refresh);
    refresh();
}

void RegisterPage::refresh()
{
    LoginPageParts::setSecret(_password->field(), vm()->passwordVisible());
    _eye->setOpen(vm()->passwordVisible());
    _confirm->setActiveLook(vm()->confirmEnabled());
}
