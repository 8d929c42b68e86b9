#pragma once

#include "module/write/snapshot/bak_file.h"
#include "module/write/snapshot/writer_snapshot.h"
#include "page/base_view_model.h"

#include <memory>

// One list of the backup files page: the local snapshot folder or the WebDAV share, with export,
// restore and delete of a file, and for the local list import and emptying.
class BackupFilesVm : public BaseViewModel
{
    Q_OBJECT

public:
    enum Kind { local = 0, webdav = 1 };

    // `network` and `secrets` default to the program's.
    explicit BackupFilesVm(
        Kind kind, AppNetwork *network = nullptr, SecretStore *secrets = nullptr, QObject *parent = nullptr);
    ~BackupFilesVm() override;

    void initState() override;
    Kind kind() const { return _kind; }
    const QList<BakFile> &files() const { return _files; }

    // Reloads the list; a WebDAV list without an account, or one that cannot be read, stays as it was.
    QCoro::Task<void> reload();
    // "正在恢复", then "恢复成功".
    QCoro::Task<bool> recover(BakFile file);
    // "删除成功", then the list again.
    QCoro::Task<bool> remove(BakFile file);
    QCoro::Task<bool> exportFile(BakFile file, WriterSnapshot::SaveFunction save);
    // A picked file (none: the picker was cancelled) goes into the local folder; "导入成功".
    QCoro::Task<bool> importFile(std::optional<QString> picked);
    QCoro::Task<void> clearLocal();

    // "yyyy.MM.dd HH:mm"
    static QString timeText(const QDateTime &time);

signals:
    void filesChanged();

private:
    Kind _kind;
    // Shared with the jobs it runs, so that a closed page never leaves one without its service.
    std::shared_ptr<WriterSnapshot> _snapshot;
    QList<BakFile> _files;
};
