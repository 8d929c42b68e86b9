/*
 * Runs the platform's open dialog and turns its outcome into a list of picked files, or into a
 * toast and none. The dialog is reached through one process-wide pointer, so install() has to come
 * before the first pick. Failures are gathered into one text in the try block and reported after
 * it.
 */
#include "tool/storage/file_select.h"

#include "tool/log/common_log.h"
#include "tool/storage/file_dialogs.h"
#include "tool/storage/file_utils.h"
#include "tool/toast/toasts.h"

namespace {
// Not owned: install() swaps the pointer and deletes nothing, so the installed object must outlive
// its use.
FileDialogs *currentDialogs = nullptr;
}

FileDialogs *FileDialogs::installed()
{
    return currentDialogs;
}

void FileDialogs::install(FileDialogs *dialogs)
{
    currentDialogs = dialogs;
}

QString FileSelect::failureText(const QString &code, const QString &message)
{
    const QString head = code == QLatin1String("read_external_storage_denied")
        ? QStringLiteral("未授予读取权限：")
        : code + QStringLiteral("：");
    const QString body = message == QLatin1String("User did not allow reading external storage")
        ? QStringLiteral("用户不允许读取外部存储")
        : message;
    return head + body;
}

QCoro::Task<std::optional<QList<PickedFile>>> FileSelect::pick(QStringList extensions, bool allowMultiple)
{
    std::optional<QStringList> chosen;
    QString failure;
    try {
        FileDialogs *dialogs = FileDialogs::installed();
        if (!dialogs)
            throw AppException(QStringLiteral("文件选择不可用"));
        chosen = co_await dialogs->openFiles(extensions, allowMultiple);
    } catch (const PickerError &error) {
        failure = failureText(error.code, error.message());
    } catch (const AppException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Null, not empty, is the test: a failure with an empty but non-null text must not pass for a
    // cancelled dialog.
    if (!failure.isNull()) {
        CommonLog::logError(QStringLiteral("FileSelect.pick: ") + failure);
        Toasts::showInfo(failure);
        co_return std::nullopt;
    }
    if (!chosen) {
        Toasts::showInfo(QStringLiteral("未选择"));
        co_return std::nullopt;
    }
    if (chosen->isEmpty()) {
        Toasts::showInfo(QStringLiteral("选择失败"));
        co_return std::nullopt;
    }
    QList<PickedFile> files;
    // extension() keeps the dot and mid(1) drops it: "a.txt" gives "txt", "a" gives an empty
    // string.
    for (const QString &path : *chosen)
        files.append({FileUtils::filename(path), path, FileUtils::extension(path).mid(1)});
    co_return files;
}
