#pragma once

#include <QCoroTask>
#include <QString>

// The save-as export: the platform's save dialog with the title, proposing the file's own name;
// the chosen target (created with its folders, an existing one replaced) receives the file's bytes.
// Answers false when the user cancels; a failed copy fails.
class FileShare
{
public:
    static QCoro::Task<bool> share(QString title, QString path);

    // Copies `source` over `target`, creating its folders; the target is replaced only when the copy
    // is complete.
    static void copyInto(const QString &source, const QString &target);
};

// The desktop front end's save-as export is the same operation.
using FileShareDesktop = FileShare;
