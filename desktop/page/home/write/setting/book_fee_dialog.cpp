/*
 * Asks for a book's estimated fee and stores it. Amounts are kept as whole hundredths of a yuan:
 * feeText() turns them into the field's text and parseFee() turns typed text back. onConfirm()
 * compares the result with the fee the dialog was opened with and starts save() only for a
 * different one. A failed save leaves the dialog open for another attempt.
 */
#include "desktop/page/home/write/setting/book_fee_dialog.h"

#include "desktop/page/home/write/setting/setting_rows.h"
#include "module/book/book_manager.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "util/novel/writes.h"
#include "widget/display/themed_text.h"
#include "widget/scaffold/app_setup_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

DialogOptions feeOptions()
{
    return DialogOptions::ofWidth(BookFeeDialog::dialogWidth);
}

} // namespace

BookFeeDialog::BookFeeDialog(std::int64_t bookId, std::int64_t fee, QWidget *parent)
    : StandardDialog({}, feeOptions(), parent)
    , _bookId(bookId)
    , _fee(fee)
{ }

QString BookFeeDialog::feeText(std::int64_t fee)
{
    // A fee of 1250 is passed on as 12.5 yuan; anything below 1 leaves the field empty, so its
    // placeholder shows.
    return fee < 1 ? QString() : Writes::humanMoney(double(fee) / 100);
}

std::optional<std::int64_t> BookFeeDialog::parseFee(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const double amount = trimmed.toDouble(&ok);
    if (!ok || std::isnan(amount))
        return std::nullopt;
    const double x = amount * 100;
    if (x <= 0)
        return 0;
    // A positive amount must not turn into 0, which means not set: 0.004 yuan is 0.4 hundredths
    // and becomes 1.
    if (x < 1)
        return 1;
    if (x > double(maxFee))
        return maxFee;
    // 0.29 yuan is 28.999… hundredths in binary: a hair is added before the fraction is dropped.
    return std::int64_t(std::floor(x + 1e-6));
}

QWidget *BookFeeDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    auto *title = styledLabel(
        QStringLiteral("请输入预估稿费"), [] { return themes::subtitle1().copyWith(12); }, body);
    title->setContentsMargins(36, 0, 36, 0);
    column->addWidget(title);
    column->addSpacing(12);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(36);
    _field = new QLineEdit(feeText(_fee), body);
    _field->setPlaceholderText(QStringLiteral("范围0.00~1000，可留空"));
    // Four characters are enough for the upper limit, 1000, and for an amount such as 0.29.
    _field->setMaxLength(maxChars);
    _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _field->setFont(themes::headline6().copyWith(13).font());
    ThemedText::followSheet(_field, [] {
        return QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 10px 12px;"
                              " background: transparent; color: %2; }")
            .arg(themes::colorDialogDivider().name(), themes::colorText().name());
    });
    row->addWidget(_field, 1);
    auto *unit = styledLabel(
        QStringLiteral("元/千字"), [] { return themes::headline6().copyWith(13); }, body);
    unit->setFixedWidth(121);
    unit->setAlignment(Qt::AlignCenter);
    row->addWidget(unit);
    column->addLayout(row);
    column->addSpacing(20);

    column->addWidget(setting_rows::indentedDivider(36, body));
    column->addSpacing(12);

    auto *note = styledLabel(
        QStringLiteral("*预估稿费仅为数据计算，并不提供真实稿费\n"
                       "*未设置(留空)稿费则码字界面(本章字数右边)不显示"),
        [] { return themes::subtitle1().copyWith(11, std::nullopt, 400); }, body);
    note->setContentsMargins(36, 0, 36, 0);
    note->setWordWrap(true);
    column->addWidget(note);
    // The body has no parent yet, so focus is requested from the event loop after this method has
    // returned. The guard covers a field destroyed before then.
    QTimer::singleShot(0, _field, [field = QPointer<QLineEdit>(_field)] {
        if (field)
            field->setFocus();
    });
    return body;
}

void BookFeeDialog::onConfirm()
{
    if (_saving || !_field)
        return;
    const std::optional<std::int64_t> fee = parseFee(_field->text());
    if (!fee) {
        Toasts::showInfo(QStringLiteral("请输入整数或小数型金额"));
        return;
    }
    // Compared in hundredths, so 5 and 5.00 count as the same fee.
    if (*fee == _fee) {
        dismiss();
        return;
    }
    // Set before save() is called, because the coroutine starts at once and may already reset the
    // flag on failure. Until then a second confirmation is ignored.
    _saving = true;
    detachLogged(save(this, _bookId, *fee), QStringLiteral("BookFeeDialog.save"));
}

// Static with a guarded pointer, so the store can complete after the dialog is gone; only the
// steps that touch the dialog are then skipped.
QCoro::Task<> BookFeeDialog::save(QPointer<BookFeeDialog> self, std::int64_t bookId, std::int64_t fee)
{
    QString failure;
    try {
        auto storing = bookManager().modifyFee(bookId, fee);
        co_await std::move(storing);
    } catch (const AppException &error) {
        failure = error.message();
    }
    if (!failure.isEmpty()) {
        // The dialog stays open with the text, so the author can try again.
        Toasts::showFail(failure);
        if (self)
            self->_saving = false;
        co_return;
    }
    if (self)
        self->dismiss(QVariant::fromValue<qint64>(fee));
}
