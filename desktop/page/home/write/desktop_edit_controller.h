#pragma once

#include "widget/editor/edit_controller.h"

class ProcessUi;

// The editor controller of the writing page: the text operations of the editor plus the page's text
// import and its word-statistics dialog.
class DesktopEditController : public EditController
{
    Q_OBJECT

public:
    using EditController::EditController;

    // Appends the text of one picked .txt or .docx file at the end of the content of the session that
    // was active when asked; completes when it is inserted or nothing was picked. When that session
    // has been closed or replaced meanwhile, the text is dropped with a toast. Another file type fails
    // with "不支持导入该文件类型\n<file name>".
    QCoro::Task<void> importText() override;
    void showWordsInfo() override;
    // The worker bridge that reads imported files; the program's own when none is set.
    void setWorker(ProcessUi *process) { _process = process; }

private:
    ProcessUi *_process = nullptr;
};
