#pragma once

#include "widget/editor/edit_controller.h"

// The editor controller of the writing page: the text operations of the editor plus the page's text
// import and its word-statistics dialog.
class DesktopEditController : public EditController
{
    Q_OBJECT

public:
    using EditController::EditController;

    // Appends the text of one picked .txt or .docx file at the end of the active content; completes
    // when it is inserted or nothing was picked. Another file type fails with
    // "不支持导入该文件类型\n<file name>".
    QCoro::Task<void> importText() override;
    void showWordsInfo() override;
};
