#pragma once

#include "widget/dialog/standard_dialog.h"

#include <QCoroTask>

#include <cstdint>
#include <optional>

class QLineEdit;

// The estimated fee of a book, in hundredths of a yuan per thousand characters (0: not set). On
// "确定" a changed fee is stored on the book and the dialog closes with it; an unchanged one closes
// without a result, and a text that is not an amount keeps the dialog open with a toast.
class BookFeeDialog : public StandardDialog
{
    Q_OBJECT

public:
    static constexpr int dialogWidth = 384;
    static constexpr int maxChars = 4;
    static constexpr std::int64_t maxFee = 100000;

    BookFeeDialog(std::int64_t bookId, std::int64_t fee, QWidget *parent = nullptr);

    // The field's first text: empty for no fee, else the amount in yuan.
    static QString feeText(std::int64_t fee);
    // The fee of the typed text (trimmed; empty is 0), kept within 0 … 100000 where any amount
    // above 0 is at least 1; none for a text that is not a number.
    static std::optional<std::int64_t> parseFee(const QString &text);

    QLineEdit *field() const { return _field; }
    void onConfirm() override;
    void onCancel() override { dismiss(); }

protected:
    QWidget *createBody() override;

private:
    static QCoro::Task<> save(QPointer<BookFeeDialog> self, std::int64_t bookId, std::int64_t fee);

    std::int64_t _bookId;
    std::int64_t _fee;
    QLineEdit *_field = nullptr;
    bool _saving = false;
};
