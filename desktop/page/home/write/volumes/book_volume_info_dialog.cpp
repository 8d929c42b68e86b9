/*
 * Builds the new-volume dialog and turns its result into a bool. forCreate picks the function that
 * makes the volume and hands it to the form, whose confirm step calls it; show() then waits for
 * the dialog to close.
 */
#include "book_volume_info_dialog.h"

#include "module/book/volume_manager.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"
#include "widget/dialog/text_input_dialog.h"

#include <QLineEdit>

namespace {

// The new-volume form: "新建分卷", prefilled once ready with the next volume's number.
class CreateVolumeDialog : public TextInputDialog
{
public:
    CreateVolumeDialog(std::int64_t bookId, BookVolumeInfoDialog::Create create)
        : TextInputDialog({QStringLiteral("新建分卷"), QString(), QStringLiteral("点此输入分卷名称"), 30,
            [bookId, create](QString name) -> QCoro::Task<bool> {
                // Blanks make no name: the dialog stays open for one.
                if (name.trimmed().isEmpty())
                    co_return false;
                create(bookId, std::move(name));
                co_return true;
            }})
        , _bookId(bookId)
    { }

protected:
    void ready() override
    {
        // The base runs first; the name is filled in afterwards.
        TextInputDialog::ready();
        std::int64_t count = 0;
        // A failed count is logged and leaves count at 0, so the form still opens and proposes
        // "第1卷". With two volumes counted it proposes "第3卷".
        try {
            count = volumeManager().getCount(_bookId);
        } catch (const AppException &error) {
            CommonLog::logError(
                QStringLiteral("BookVolumeInfoDialog.count:book=%1:").arg(_bookId) + error.message());
        }
        if (QLineEdit *edit = field()) {
            edit->setText(QStringLiteral("第%1卷").arg(count + 1));
            edit->setCursorPosition(int(edit->text().size()));
        }
    }

private:
    std::int64_t _bookId;
};

} // namespace

BookVolumeInfoDialog::BookVolumeInfoDialog(TextInputDialog *dialog)
    : _dialog(dialog)
{ }

BookVolumeInfoDialog BookVolumeInfoDialog::forCreate(std::int64_t bookId, Create create)
{
    // An empty function would throw when called on confirm, so the default is put in place before
    // the dialog is built.
    if (!create) {
        create = [](std::int64_t book, QString name) {
            detachLogged(volumeManager().createVolume(book, std::move(name)),
                QStringLiteral("BookVolumeInfoDialog.createVolume"));
        };
    }
    return BookVolumeInfoDialog(new CreateVolumeDialog(bookId, std::move(create)));
}

QCoro::Task<bool> BookVolumeInfoDialog::show()
{
    // The QPointer turns null once the dialog is destroyed, so a late call gives false instead of
    // touching a dead object.
    if (!_dialog)
        co_return false;
    auto showing = _dialog->show();
    const QVariant result = co_await std::move(showing);
    co_return result.toBool();
}
