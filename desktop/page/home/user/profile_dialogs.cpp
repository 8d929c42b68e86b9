/*
 * Three small dialogs for changing a profile: nickname, birth date and sex, with the same width
 * and headed column. A caller awaits the show method, which turns the QVariant passed to dismiss()
 * into a typed answer; an invalid variant means the dialog closed without one. Edits live in the
 * input field, in _choice or in _current until onConfirm() reads them. Where an answer is not
 * acceptable, onConfirm() shows a toast and returns without dismissing, so the user can go on
 * editing.
 */
#include "profile_dialogs.h"

#include "tool/toast/toasts.h"
#include "user_page_parts.h"
#include "widget/input/app_input.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

DialogOptions profileOptions()
{
    DialogOptions options = DialogOptions::ofWidth(384);
    options.borderRadius = 6;
    return options;
}

QVBoxLayout *bodyColumn(QWidget *body, const QString &heading)
{
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(36, 20, 36, 24);
    column->setSpacing(16);
    column->addWidget(UserPageParts::text(heading, 16, {}, true));
    return column;
}

} // namespace

ModifyNameDialog::ModifyNameDialog(QString name, QWidget *parent)
    : StandardDialog({}, profileOptions(), parent)
    , _name(std::move(name))
{ }

// An empty result can only mean that the dialog was closed, because onConfirm() refuses an empty
// name.
QCoro::Task<QString> ModifyNameDialog::showName()
{
    auto showing = show();
    const QVariant result = co_await std::move(showing);
    co_return result.isValid() ? result.toString() : QString();
}

// Filters first and cuts afterwards, so dropped characters do not use up the limit: "ab", a zero
// width space and "c" give "abc", three characters long.
QString ModifyNameDialog::cleaned(const QString &text)
{
    QString out;
    for (QChar c : text) {
        // The line and paragraph separators have Unicode categories of their own, so the two
        // category tests do not catch them.
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format
            && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            out += c;
    }
    return out.left(maxLength);
}

QWidget *ModifyNameDialog::createBody()
{
    auto *body = new QWidget;
    QVBoxLayout *column = bodyColumn(body, QStringLiteral("修改昵称"));
    InputFrame::Options options;
    options.hint = QStringLiteral("输入名称");
    options.maxLength = maxLength;
    _input = new AppInput(options);
    // A stored name over the limit is already cut when the dialog opens.
    _input->field()->setText(cleaned(_name));
    column->addWidget(_input);
    return body;
}

void ModifyNameDialog::onConfirm()
{
    // Typed or pasted text has not been through cleaned() yet. The emptiness test must follow it,
    // since a text of control characters alone ends up empty.
    const QString name = cleaned(_input->field()->text());
    if (name.isEmpty()) {
        Toasts::showFail(QStringLiteral("昵称不能为空"));
        return;
    }
    dismiss(name);
}

PickBirthDateDialog::PickBirthDateDialog(std::optional<QDate> preset, QWidget *parent)
    : StandardDialog({}, profileOptions(), parent)
    , _choice(preset)
{ }

QCoro::Task<std::optional<QDate>> PickBirthDateDialog::showDate()
{
    auto showing = show();
    const QVariant result = co_await std::move(showing);
    // toDate() on an invalid variant would give a null QDate, which the caller would take for a
    // chosen date.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toDate();
}

QWidget *PickBirthDateDialog::createBody()
{
    auto *body = new QWidget;
    QVBoxLayout *column = bodyColumn(body, QStringLiteral("选择生日"));
    auto *row = new QHBoxLayout;
    auto menu = [](const QString &empty) {
        auto *box = new QComboBox;
        box->setPlaceholderText(empty);
        return box;
    };
    _year = menu(QStringLiteral("未选择"));
    // The number is stored as item data and read back by the handlers, so the shown text can
    // change freely.
    for (int year : _choice.years())
        _year->addItem(BirthDateChoice::yearText(year), year);
    _month = menu(QStringLiteral("未选择"));
    for (int month : _choice.months())
        _month->addItem(BirthDateChoice::monthText(month), month);
    _day = menu(QStringLiteral("未选择"));
    row->addWidget(_year, 12);
    row->addWidget(_month, 10);
    row->addWidget(_day, 10);
    column->addLayout(row);
    // The year is looked up by its position in the list, while month and day use number minus one:
    // March is index 2. That holds only as long as months() and days() start at 1 and have no
    // gaps. Index -1 shows the placeholder.
    _year->setCurrentIndex(_choice.year() ? int(_choice.years().indexOf(*_choice.year())) : -1);
    _month->setCurrentIndex(_choice.month() ? *_choice.month() - 1 : -1);
    fillDays();
    // activated is emitted for the user's choice only, so setting an index in code does not write
    // back into _choice.
    connect(_year, &QComboBox::activated, this, [this](int index) {
        _choice.chooseYear(_year->itemData(index).toInt());
        fillDays();
    });
    connect(_month, &QComboBox::activated, this, [this](int index) {
        _choice.chooseMonth(_month->itemData(index).toInt());
        fillDays();
    });
    connect(_day, &QComboBox::activated, this,
        [this](int index) { _choice.chooseDay(_day->itemData(index).toInt()); });
    return body;
}

// Runs again after a change of year or month, since the days on offer can differ. The selection is
// restored from _choice, not from the old menu, which clear() has emptied; day 15 becomes index
// 14.
void PickBirthDateDialog::fillDays()
{
    _day->clear();
    for (int day : _choice.days())
        _day->addItem(BirthDateChoice::dayText(day), day);
    _day->setCurrentIndex(_choice.day() ? *_choice.day() - 1 : -1);
}

void PickBirthDateDialog::onConfirm()
{
    const std::optional<QDate> date = _choice.date();
    if (!date) {
        Toasts::showFail(QStringLiteral("请选择生日日期"));
        return;
    }
    dismiss(*date);
}

// _given keeps the opening text for a dialog closed without a choice, while _current follows the
// menu. _given is declared first and so copies the text before _current moves it away.
PickSexDialog::PickSexDialog(QString current, QWidget *parent)
    : StandardDialog({}, profileOptions(), parent)
    , _given(current)
    , _current(std::move(current))
{ }

QCoro::Task<QString> PickSexDialog::showSafe()
{
    auto showing = show();
    const QVariant result = co_await std::move(showing);
    co_return result.isValid() ? result.toString() : QString(_given);
}

QWidget *PickSexDialog::createBody()
{
    auto *body = new QWidget;
    QVBoxLayout *column = bodyColumn(body, QStringLiteral("选择性别"));
    _menu = new QComboBox;
    _menu->setFixedWidth(309);
    _menu->setPlaceholderText(_current.isEmpty() ? QStringLiteral("请选择") : _current);
    _menu->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // A text that is neither item gives -1, and the placeholder then shows that text.
    _menu->setCurrentIndex(_menu->findText(_current));
    connect(_menu, &QComboBox::activated, this, [this](int index) { _current = _menu->itemText(index); });
    column->addWidget(_menu);
    return body;
}

void PickSexDialog::onConfirm()
{
    dismiss(_current);
}
