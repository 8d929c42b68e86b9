/*
 * Keeps one book's phrases in memory and writes them back as a whole after each change. The
 * dialogs enter through submitCreate and submitEdit, which check the rules and then call the plain
 * list operations; deleting and moving call those directly. Each operation edits _quickInputs
 * first and then awaits save, which notifies the view before it stores. The font size and the
 * shortcut text are application settings and don't depend on the book.
 */
#include "quick_input_manage_view_vm.h"

#include "desktop/page/home/write/vm/quick_input_rule.h"
#include "module/book/book_manager.h"
#include "module/hotkey/hotkeys.h"
#include "module/write/write_setting.h"
#include "tool/log/common_log.h"

QuickInputManageViewVm::QuickInputManageViewVm(std::int64_t bookId, QObject *parent)
    : BaseViewModel(false, parent)
    , _bookId(bookId)
{ }

void QuickInputManageViewVm::refresh()
{
    _quickInputs = bookManager().getQuickInputs(_bookId);
    setState();
}

bool QuickInputManageViewVm::mayCreate()
{
    if (const std::optional<QString> refused = QuickInputRule::countRefusal(_quickInputs)) {
        showFail(*refused);
        return false;
    }
    return true;
}

// The count is checked before the text, so a full book gives the count message even for a bad
// phrase. The result is true even when storing fails, because save reports that failure itself.
QCoro::Task<bool> QuickInputManageViewVm::submitCreate(QString phrase)
{
    std::optional<QString> refused = QuickInputRule::countRefusal(_quickInputs);
    if (!refused)
        refused = QuickInputRule::refusal(phrase, _quickInputs);
    if (refused) {
        showFail(*refused);
        co_return false;
    }
    auto creating = createQuickInput(std::move(phrase));
    co_await std::move(creating);
    co_return true;
}

QCoro::Task<bool> QuickInputManageViewVm::submitEdit(QString oldPhrase, QString phrase)
{
    if (phrase == oldPhrase)
        co_return true;
    // The phrase being edited is taken out of the comparison list, so it isn't measured against
    // itself: with A, B, C and B edited, the new text is checked against A and C. The count isn't
    // checked, as an edit adds nothing.
    QStringList others = _quickInputs;
    others.removeOne(oldPhrase);
    if (const std::optional<QString> refused = QuickInputRule::refusal(phrase, others)) {
        showFail(*refused);
        co_return false;
    }
    auto editing = editQuickInput(std::move(oldPhrase), std::move(phrase));
    co_await std::move(editing);
    co_return true;
}

// Appends without checking any rule; submitCreate does that beforehand.
QCoro::Task<> QuickInputManageViewVm::createQuickInput(QString phrase)
{
    _quickInputs.append(phrase);
    auto saving = save();
    co_await std::move(saving);
}

QCoro::Task<> QuickInputManageViewVm::editQuickInput(QString oldPhrase, QString phrase)
{
    const qsizetype at = _quickInputs.indexOf(oldPhrase);
    // The phrase may have been deleted since the edit dialog opened; then nothing is changed or
    // stored.
    if (at < 0)
        co_return;
    _quickInputs[at] = phrase;
    auto saving = save();
    co_await std::move(saving);
}

QCoro::Task<> QuickInputManageViewVm::deleteQuickInput(QString phrase)
{
    // False means the phrase wasn't in the list, so there is no change to store.
    if (!_quickInputs.removeOne(phrase))
        co_return;
    auto saving = save();
    co_await std::move(saving);
}

QCoro::Task<> QuickInputManageViewVm::swapQuickInput(int from, int to)
{
    const int count = int(_quickInputs.size());
    // QList::move needs both indexes inside the list, and an unmoved phrase isn't worth a store.
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        co_return;
    // A move, not an exchange: from 0 to 2 turns A, B, C, D into B, C, A, D, and the phrases
    // between shift by one place, as do their number keys.
    _quickInputs.move(from, to);
    auto saving = save();
    co_await std::move(saving);
}

QCoro::Task<> QuickInputManageViewVm::save()
{
    // The list shows the change at once; the book's text follows when the store has taken it.
    setState();
    try {
        auto storing = bookManager().modifyQuickInput(_bookId, _quickInputs);
        co_await std::move(storing);
    } catch (const AppException &error) {
        // The change stays in the in-memory list when the store fails; the user sees the error as
        // a toast.
        CommonLog::logError(QStringLiteral("QuickInputManageViewVm.save book ") + QString::number(_bookId)
            + QStringLiteral(": ") + error.message());
        showFail(error.message());
    }
}

QList<int> QuickInputManageViewVm::fontSizes()
{
    QList<int> sizes;
    for (int size = 10; size <= 20; ++size)
        sizes.append(size);
    return sizes;
}

int QuickInputManageViewVm::fontSize()
{
    return int(WriteSetting::quickInputFontSize());
}

QCoro::Task<> QuickInputManageViewVm::setFontSize(int size)
{
    // A size outside the offered list is dropped without a store or a notification.
    if (!fontSizes().contains(size))
        co_return;
    auto storing = WriteSetting::quickInputFontSize(size);
    co_await std::move(storing);
    setState();
}

QString QuickInputManageViewVm::hotkeyText()
{
    return hotkeys().quickInputModifierName() + QStringLiteral(" + 数字键");
}
