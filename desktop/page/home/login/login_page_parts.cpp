/*
 * Builds the rows and headings that the sign-in pages share, so that the pages differ only in
 * texts and callbacks. A builder makes its controls, adds them to a column or answers the row for
 * the page to add, and hands controls back through reference parameters. The pages keep those
 * pointers for their refresh methods. The builders hold no state between calls.
 */
#include "login_page_parts.h"

#include "desktop/page/home/login/vm/code_flow_vm.h"
#include "desktop/page/home/login/vm/login_routes.h"
#include "desktop/page/home/login/vm/login_rules.h"
#include "eye_button.h"
#include "login_link.h"
#include "module/helper/feedback_helper.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"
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
    // The constructor installs the layout on the page, which then owns it; the page must not have
    // a layout already.
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(sideMargin, 8, sideMargin, 20);
    // No automatic spacing: the gaps between rows are those the builders and pages add with
    // addSpacing().
    column->setSpacing(0);
    return column;
}

void addCloseRow(QVBoxLayout *column, std::function<void()> close)
{
    auto *top = new QHBoxLayout;
    top->addStretch();
    // An empty `close` selects the default, closing the whole window. The test comes before the
    // move, and only the chosen branch runs.
    top->addWidget(close ? new CloseBtn(std::move(close)) : new CloseBtn([] { LoginRoutes::closeWindow(); }));
    column->addLayout(top);
}

void addBackRow(QVBoxLayout *column, std::function<void()> back)
{
    auto *top = new QHBoxLayout;
    auto *arrow = new LoginLink(QStringLiteral("返回"), std::move(back));
    // The arrow replaces the drawn text, while "返回" remains the link's accessible name.
    arrow->setGlyph(Glyphs::chevronLeft);
    arrow->setColor(themes::colorText);
    arrow->setFontSize(18);
    top->addWidget(arrow);
    top->addStretch();
    column->addLayout(top);
}

QLabel *addHeading(QVBoxLayout *column, const QString &title, const QString &subtitle, const QString &hint)
{
    column->addWidget(ThemedText::text(title, 26, themes::colorPrimary, true));
    column->addSpacing(4);
    // Without a subtitle no label is made, so the heading does not leave an empty line.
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
    // Works on a copy, so the theme's own colour stays opaque for its other users. Callers pass
    // this function, not its result, to labels that take a colour source.
    color.setAlphaF(0.5);
    return color;
}

void setSecret(QLineEdit *field, bool visible)
{
    field->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
}

// Makes a password field that starts hidden and hands it back in `input`. The eye button is added
// only when `toggleEye` is set; the callback has to change the echo mode itself, for example
// through setSecret().
QWidget *passwordRow(const QString &hint, std::function<void(const QString &)> onChanged, AppInput *&input,
    std::function<void()> toggleEye, EyeButton **eye)
{
    QHBoxLayout *row = nullptr;
    QWidget *box = formRow(row);
    InputFrame::Options options;
    options.hint = hint;
    options.maxLength = LoginRules::passwordMaxLength;
    options.onChanged = std::move(onChanged);
    input = new AppInput(options);
    setSecret(input->field(), false);
    row->addWidget(input, 1);
    if (toggleEye) {
        auto *button = new EyeButton(std::move(toggleEye));
        row->addWidget(button);
        // `eye` may be null when the caller does not need the button. Without a toggle `*eye` is
        // left as it was, so the caller should start it at nullptr.
        if (eye)
            *eye = button;
    }
    return box;
}

// Sets `country` first and `phone` after it. A change callback that reads `phone` must therefore
// allow for a null pointer during the build.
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

// Adds both rows and ties them together, so an edit in either field reports both texts. The
// callbacks keep the addresses of `phone` and `code`, not their values: the caller must pass
// variables that outlive the rows, such as page members, since locals would leave dangling
// pointers.
void addPhoneAndCode(QVBoxLayout *column, const QString &hint, CodeFlowVm *vm,
    std::function<void(const QString &phone, const QString &code)> fieldsChanged,
    std::function<void(const QString &phone)> send, CountryCodeSelectView *&country, AppInput *&phone,
    AppInput *&code, LoginLink *&button)
{
    // The rows are made one after the other: a field's change before both are there tells nothing.
    AppInput **phoneField = &phone;
    // The address is taken before the field exists; the callbacks follow it later and find the
    // field made in the meantime.
    AppInput **codeField = &code;
    // Cleared first, so the check in `changed` can tell a field that is not made yet from a
    // finished one.
    phone = nullptr;
    code = nullptr;
    auto changed = [phoneField, codeField, fieldsChanged = std::move(fieldsChanged)](const QString &) {
        if (*phoneField && *codeField)
            fieldsChanged((*phoneField)->text(), (*codeField)->text());
    };
    // The lambda keeps the bare `vm` pointer, so the model must stay alive as long as the picker
    // can call back.
    column->addWidget(phoneRow(
        hint, [vm](int calling) { vm->setCountryCode(calling); }, changed, country, phone));
    column->addSpacing(14);
    column->addWidget(codeRow(
        changed, vm->sendButtonText(), [phoneField, send = std::move(send)] { send((*phoneField)->text()); },
        code, button));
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
    // The empty function clears the colour set while counting, and the link falls back to the
    // theme's primary colour.
    button->setColor(counting ? std::function<QColor()>(themes::colorTextDisable) : nullptr);
}

} // namespace LoginPageParts
