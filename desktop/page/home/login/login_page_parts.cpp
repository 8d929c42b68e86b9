#include "login_page_parts.h"

#include "desktop/page/home/login/vm/login_rules.h"
#include "login_link.h"
#include "module/helper/feedback_helper.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"
#include "widget/input/app_input.h"
#include "widget/input/country_code_select_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace LoginPageParts {

namespace {

// The label's font, and its colour asked again at every switch of the theme.
void styleLabel(QLabel *label, const TextStyle &text, std::function<QColor()> color)
{
    label->setFont(text.font());
    ThemedText::followColour(label, QPalette::WindowText, std::move(color));
}

} // namespace

QVBoxLayout *pageColumn(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(sideMargin, 8, sideMargin, 20);
    column->setSpacing(0);
    return column;
}

QLabel *addHeading(QVBoxLayout *column, const QString &title, const QString &subtitle, const QString &hint)
{
    auto *titleLabel = new QLabel(title);
    styleLabel(titleLabel, themes::headline4().copyWith(26), themes::colorPrimary);
    column->addWidget(titleLabel);
    column->addSpacing(4);
    if (!subtitle.isEmpty())
        column->addWidget(textLabel(subtitle, 22, false));
    column->addSpacing(10);
    QLabel *hintLabel = textLabel(hint, 12, true);
    column->addWidget(hintLabel);
    column->addSpacing(22);
    return hintLabel;
}

QWidget *formRow(QBoxLayout *&row)
{
    auto *box = new QWidget;
    box->setFixedHeight(46);
    row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return box;
}

void setSecret(QLineEdit *field, bool visible)
{
    field->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
}

QLabel *textLabel(const QString &text, qreal size, bool muted)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    styleLabel(label, themes::bodyText1().copyWith(size), [muted] {
        QColor color = themes::colorText();
        if (muted)
            color.setAlphaF(0.5);
        return color;
    });
    return label;
}

QWidget *phoneRow(const QString &hint, std::function<void(int code)> onCountry,
    std::function<void(const QString &)> onChanged, CountryCodeSelectView *&country, AppInput *&phone)
{
    QBoxLayout *row = nullptr;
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
    QBoxLayout *row = nullptr;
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
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(textLabel(text, 12, true));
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
    button->setColor(counting ? std::function<QColor()>(themes::colorTextDisable) : nullptr);
}

} // namespace LoginPageParts
