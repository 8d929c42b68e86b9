#include "login_page_parts.h"

#include "desktop/page/home/login/vm/login_rules.h"
#include "login_link.h"
#include "module/helper/feedback_helper.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"
#include "widget/input/app_input.h"
#include "widget/input/country_code_select_view.h"
#include "widget/layout/page_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace LoginPageParts {

QVBoxLayout *pageColumn(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(sideMargin, 8, sideMargin, 20);
    column->setSpacing(0);
    return column;
}

QLabel *addHeading(QVBoxLayout *column, const QString &title, const QString &subtitle, const QString &hint)
{
    column->addWidget(ThemedText::text(title, 26, themes::colorPrimary, true));
    column->addSpacing(4);
    if (!subtitle.isEmpty())
        column->addWidget(ThemedText::text(subtitle, 22, themes::colorText, true));
    column->addSpacing(10);
    QLabel *hintLabel = ThemedText::text(hint, 12, fadedText, true);
    column->addWidget(hintLabel);
    column->addSpacing(22);
    return hintLabel;
}

QWidget *formRow(QHBoxLayout *&row)
{
    return PageRow::make(row, 6, 46);
}

QColor fadedText()
{
    QColor color = themes::colorText();
    color.setAlphaF(0.5);
    return color;
}

void setSecret(QLineEdit *field, bool visible)
{
    field->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
}

QWidget *phoneRow(const QString &hint, std::function<void(int code)> onCountry,
    std::function<void(const QString &)> onChanged, CountryCodeSelectView *&country, AppInput *&phone)
{
    QHBoxLayout *row = nullptr;
    QWidget *box = formRow(row);
    country = new CountryCodeSelectView(
        [onCountry = std::move(onCountry)](const CountryVo &chosen) { onCountry(int(chosen.code)); });
    row->addWidget(country);
    InputFrame::Options options;
    options.hint = hint;
    options.maxLength = LoginRules::phoneMaxLength;
    options.numbers = true;
    options.inputFormatters = {InputFormatters::digitsOnly()};
    options.onChanged = std::move(onChanged);
    phone = new AppInput(options);
    row->addWidget(phone, 1);
    return box;
}

QWidget *codeRow(std::function<void(const QString &)> onChanged, const QString &buttonText,
    std::function<void()> onSend, AppInput *&code, LoginLink *&button)
{
    QHBoxLayout *row = nullptr;
    QWidget *box = formRow(row);
    InputFrame::Options options;
    options.hint = QStringLiteral("请输入验证码");
    options.maxLength = LoginRules::codeLength;
    options.numbers = true;
    options.inputFormatters = {InputFormatters::digitsOnly()};
    options.onChanged = std::move(onChanged);
    code = new AppInput(options);
    row->addWidget(code, 1);
    button = new LoginLink(buttonText, std::move(onSend));
    row->addWidget(button);
    return box;
}

QWidget *contactRow(const QString &text)
{
    QHBoxLayout *row = nullptr;
    QWidget *box = PageRow::make(row);
    row->addWidget(ThemedText::text(text, 12, fadedText, true));
    auto *link = new LoginLink(QStringLiteral("联系我们"),
        [] { detachLogged(FeedbackHelper::openQQGroup(), QStringLiteral("FeedbackHelper.openQQGroup")); });
    link->setFontSize(12);
    row->addWidget(link);
    row->addStretch();
    return box;
}

void showCodeButton(LoginLink *button, const QString &text, bool counting)
{
    button->setText(text);
    button->setColor(counting ? std::optional<QColor>(themes::colorTextDisable()) : std::nullopt);
}

} // namespace LoginPageParts
