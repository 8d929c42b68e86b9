#pragma once

#include <QColor>
#include <QString>

#include <functional>

class AppInput;
class CodeFlowVm;
class CountryCodeSelectView;
class EyeButton;
class LoginLink;
class QHBoxLayout;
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

// The column of a page: its top row (addCloseRow or addBackRow), then the content with the side
// margins.
QVBoxLayout *pageColumn(QWidget *page);
// The top row with the close button at its right, which runs `close` (closes the window unless given).
void addCloseRow(QVBoxLayout *column, std::function<void()> close = {});
// The top row with the back arrow "<" at its left, which runs `back`.
void addBackRow(QVBoxLayout *column, std::function<void()> back);
// The large title in the primary colour, the second line and the hint line under it; answers the
// hint line.
QLabel *addHeading(QVBoxLayout *column, const QString &title, const QString &subtitle, const QString &hint);
// A row of the form (46 high, 6 between its widgets), holding its widgets from left to right.
QWidget *formRow(QHBoxLayout *&row);
// A password field: hidden unless shown, at most 20 characters.
void setSecret(QLineEdit *field, bool visible);
// A password row: the hidden field (at most 20 characters) with the page's hint and, when `toggleEye` is
// given, the eye that shows it at its right. Answers the row; `input` (and `eye`) are set to its
// controls.
QWidget *passwordRow(const QString &hint, std::function<void(const QString &)> onChanged, AppInput *&input,
    std::function<void()> toggleEye = {}, EyeButton **eye = nullptr);
// The colour of the window's quieter lines: the text colour at half strength.
QColor fadedText();

// The phone row: the calling-code picker and the phone field (digits only, at most 11), with the
// page's hint. Answers the row; `country` and `phone` are set to its controls.
QWidget *phoneRow(const QString &hint, std::function<void(int code)> onCountry,
    std::function<void(const QString &)> onChanged, CountryCodeSelectView *&country, AppInput *&phone);
// The code row: the code field (digits only, at most 6, hint "请输入验证码") and the code button at
// its right. Answers the row; `code` and `button` are set to its controls.
QWidget *codeRow(std::function<void(const QString &)> onChanged, const QString &buttonText,
    std::function<void()> onSend, AppInput *&code, LoginLink *&button);
// The phone row and the code row under it, 14 apart, of a page that sends a code to the number typed:
// a change in either field tells `fieldsChanged` both texts, the calling code goes to `vm`, the code
// button runs `send` with the number. `country`, `phone`, `code` and `button` are set to the controls.
void addPhoneAndCode(QVBoxLayout *column, const QString &hint, CodeFlowVm *vm,
    std::function<void(const QString &phone, const QString &code)> fieldsChanged,
    std::function<void(const QString &phone)> send, CountryCodeSelectView *&country, AppInput *&phone,
    AppInput *&code, LoginLink *&button);
// The line under a form, "<text>" followed by the link "联系我们" to the user group; `text` is the
// page's own ("未收到验证码？ 请 ", "忘记账号密码? 请 ", ...).
QWidget *contactRow(const QString &text);
// The code button's look: its countdown text, grey while counting.
void showCodeButton(LoginLink *button, const QString &text, bool counting);

} // namespace LoginPageParts
