#pragma once

#include <QString>

#include <functional>

class AppInput;
class CountryCodeSelectView;
class EyeButton;
class LoginLink;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// The pieces every page of the sign-in window is made of.
namespace LoginPageParts {

// The width of the window's card and the margins of its pages.
inline constexpr int cardWidth = 372;
inline constexpr int cardHeight = 574;
inline constexpr int sideMargin = 36;

// The column of a page: the close button's row at the top (its button at the right, added by the
// page), then the content with the side margins.
QVBoxLayout *pageColumn(QWidget *page);
// The large title in the primary colour, the second line and the hint line under it; answers the
// hint line.
QLabel *addHeading(QVBoxLayout *column, const QString &title, const QString &subtitle, const QString &hint);
// A row of the form (46 high), holding its widgets from left to right.
QWidget *formRow(QBoxLayout *&row);
// A password field: hidden unless shown, at most 20 characters.
void setSecret(QLineEdit *field, bool visible);
// A text of `size` pixels, shown as it is (never as markup), faded when muted.
QLabel *textLabel(const QString &text, qreal size, bool muted);

// The phone row: the calling-code picker and the phone field (digits only, at most 11), with the
// page's hint. Answers the row; `country` and `phone` are set to its controls.
QWidget *phoneRow(const QString &hint, std::function<void(int code)> onCountry,
    std::function<void(const QString &)> onChanged, CountryCodeSelectView *&country, AppInput *&phone);
// The code row: the code field (digits only, at most 6, hint "请输入验证码") and the code button at
// its right. Answers the row; `code` and `button` are set to its controls.
QWidget *codeRow(std::function<void(const QString &)> onChanged, const QString &buttonText,
    std::function<void()> onSend, AppInput *&code, LoginLink *&button);
// The line under a form, "<text>" followed by the link "联系我们" to the user group; `text` is the
// page's own ("未收到验证码？ 请 ", "忘记账号密码? 请 ", ...).
QWidget *contactRow(const QString &text);
// The code button's look: its countdown text, grey while counting.
void showCodeButton(LoginLink *button, const QString &text, bool counting);

} // namespace LoginPageParts
