#pragma once

#include "tool/storage/file_dialogs.h"

// The file pickers of the desktop: non-modal Qt file dialogs over the main window, awaited without a
// nested event loop.
class DesktopFileDialogs : public FileDialogs
{
public:
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList extensions, bool allowMultiple) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) override;

    // The name filter for extensions such as "txt", ".docx" or "*.md"; empty for any file.
    static QString nameFilter(const QStringList &extensions);
};
