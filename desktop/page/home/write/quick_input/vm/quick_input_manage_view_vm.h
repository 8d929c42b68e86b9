#pragma once

#include "page/base_view_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <cstdint>

// The quick-input manager: the book's phrases in the order of the number keys. Every change stores
// the whole list on the book at once; a refused phrase is a failure toast.
class QuickInputManageViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit QuickInputManageViewVm(std::int64_t bookId, QObject *parent = nullptr);

    std::int64_t bookId() const { return _bookId; }
    const QStringList &quickInputs() const { return _quickInputs; }

    void ready() override { refresh(); }
    // Reads the book's phrases.
    void refresh() override;

    // "新增": false with the toast "数量已达上限" when the book holds the most phrases already.
    bool mayCreate();
    // The new-phrase dialog's "确定": a refused text keeps the dialog (false); otherwise the phrase
    // is appended and stored.
    QCoro::Task<bool> submitCreate(QString phrase);
    // The edit dialog's "确定": an unchanged text closes it without a change; a refused one keeps it;
    // otherwise the phrase is replaced where it stands.
    QCoro::Task<bool> submitEdit(QString oldPhrase, QString phrase);

    QCoro::Task<> createQuickInput(QString phrase);
    QCoro::Task<> editQuickInput(QString oldPhrase, QString phrase);
    QCoro::Task<> deleteQuickInput(QString phrase);
    // Takes the phrase at `from` out and puts it at `to`; indexes outside the list do nothing.
    QCoro::Task<> swapQuickInput(int from, int to);

    // The strip's font sizes, 10 to 20, and the stored one.
    static QList<int> fontSizes();
    static int fontSize();
    // Stores the size (only 10 to 20).
    QCoro::Task<> setFontSize(int size);
    // The shortcut row: the modifier's name + " + 数字键".
    static QString hotkeyText();

private:
    QCoro::Task<> save();

    std::int64_t _bookId;
    QStringList _quickInputs;
};
