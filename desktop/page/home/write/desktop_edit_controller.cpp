/*
 * Runs the page's text import as a coroutine that picks a file, reads it and appends its text to
 * the session that was current at the start. The page, its editor and the session can go away
 * during either wait, so they are looked up again before the insertion. The words dialog is just
 * opened for this controller.
 */
#include "desktop_edit_controller.h"

#include "desktop/page/home/write/outline/write_words_info_dialog.h"
#include "module/book/import/facade/book_im_export.h"
#include "module/processor/processor.h"
#include "tool/storage/file_select.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "widget/editor/editor.h"
#include "widget/editor/input_area.h"

#include <QPointer>

QCoro::Task<void> DesktopEditController::importText()
{
    QPointer<DesktopEditController> self(this);
    // The text goes where the author asked for it, whichever tab is active when it has been read.
    QPointer<EditSession> target(currentSession());
    // Chosen before the first wait, so no member is read through this until self has been checked.
    ProcessUi &process = _process ? *_process : Processor::ui();
    hideKeyboard();
    auto picking = FileSelect::pick({QStringLiteral("txt"), QStringLiteral("docx")});
    const std::optional<QList<PickedFile>> picked = co_await std::move(picking);
    if (!picked || picked->isEmpty())
        co_return;
    const PickedFile file = picked->first();
    if (file.extension != QStringLiteral("txt") && file.extension != QStringLiteral("docx"))
        throw AppException(QStringLiteral("不支持导入该文件类型\n") + file.name);
    BookImExport reader(process);
    auto reading = reader.importText({file.path});
    const QString text = co_await std::move(reading);
    InputArea *area = nullptr;
    // The session must still exist and still be listed by the controller; being alive is not
    // enough. Otherwise area stays null and the text is dropped.
    if (self && target && self->sessions().contains(target.data()) && self->editor())
        area = self->editor()->inputFor(target.data());
    if (!area) {
        Toasts::showInfo(QStringLiteral("原章节或大纲已关闭，导入的文本未插入"));
        co_return;
    }
    area->contentField()->endComposition();
    InputAreaCore *core = area->core();
    // The current length is the insert position: with 120 characters present, the text goes in at
    // 120.
    core->insertContent(text, core->getContentLength());
}

void DesktopEditController::showWordsInfo()
{
    WriteWordsInfoDialog::showFor(this);
}
