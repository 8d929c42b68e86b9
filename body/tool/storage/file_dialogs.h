#pragma once

#include "util/app_exception.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The platform's file dialogs. body/ has no widgets: the desktop front end installs an
// implementation at start-up (install()); FileSelect and FileShare use it.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // The chosen files, or none when the user cancelled. A platform failure throws PickerError.
    virtual QCoro::Task<std::optional<QStringList>> openFiles(QStringList extensions, bool allowMultiple) = 0;
    // The chosen target, or none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) = 0;

    static FileDialogs *installed();
    static void install(FileDialogs *dialogs);
};

// A failure reported by the platform's picker, with its code and message.
class PickerError : public AppException
{
public:
    PickerError(QString code, QString message)
        : AppException(message)
        , code(std::move(code))
    { }
    QString code;
};
