#include "desktop_edit_controller.h"

#include "desktop/page/home/write/outline/write_words_info_dialog.h"
#include "module/book/import/facade/book_im_export.h"
#include "tool/storage/file_select.h"
#include "util/app_exception.h"

#include <QPointer>

QCoro::Task<void> DesktopEditController::importText()
{
    QPointer<DesktopEditController> self(this);
    hideKeyboard();
    auto picking = FileSelect::pick({QStringLiteral("txt"), QStringLiteral("docx")});
    const std::optional<QList<PickedFile>> picked = co_await std::move(picking);
    if (!picked || picked->isEmpty())
        co_return;
    const PickedFile file = picked->first();
    if (file.extension != QStringLiteral("txt") && file.extension != QStringLiteral("docx"))
        throw AppException(QStringLiteral("不支持导入该文件类型\n") + file.name);
    BookImExport reader;
    auto reading = reader.importText({file.path});
    const QString text = co_await std::move(reading);
    if (!self || !self->inputOpt())
        co_return;
    const int end = self->getContentLength();
    self->insertContent(text, end);
}

void DesktopEditController::showWordsInfo()
{
    WriteWordsInfoDialog::showFor(this);
}
