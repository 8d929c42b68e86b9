/*
 * Looks for damage a previous run left behind and settles it with the user through dialogs. run()
 * awaits its steps one after another, so two of these dialogs are never open together. The order
 * carries data: lookOverSecrets() posts its finding to RecoveryNotices, and tellRecoveries() then
 * shows it with the notices posted earlier. Unfinished imports come last, each going through
 * askAbout(), which removes, keeps or imports the book again.
 */
#include "lifecycle/startup_recovery.h"

#include "module/account/master.h"
#include "module/book/import/facade/book_im_export.h"
#include "module/book/import_recovery.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/snapshot/secret_store.h"
#include "module/write/snapshot/snapshot_keys.h"
#include "tool/app/recovery_notices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/toast/toasts.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/helper/book_helper.h"

#include <QDir>

namespace {

// Removes the half-made book, then imports its file again into a whole one.
QCoro::Task<> importAgain(UnfinishedImport unfinished)
{
    const QString name = unfinished.mark.name;
    Toasts::showInfo(QStringLiteral("正在重新导入《") + name + QStringLiteral("》"));
    try {
        // The removal is awaited first, so the new import never runs beside the half-made book. If
        // it throws, no import starts; if the import throws later, the old part is already gone.
        auto removing = ImportRecovery::remove(unfinished);
        co_await std::move(removing);
        // The worker the sync manager talks to: the program's.
        BookImExport books(syncManager().bridge());
        auto importing = books.importBook({unfinished.mark.source});
        const QStringList names = co_await std::move(importing);
        Toasts::showInfo(BookHelper::createdMessage(names));
    } catch (const std::exception &error) {
        // An AppException brings its own message; any other exception is shown by its what() text.
        // Both end here, so askAbout() goes on as after a success.
        const auto *app = dynamic_cast<const AppException *>(&error);
        Toasts::showFail(app ? app->message() : QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> askAbout(UnfinishedImport unfinished)
{
    StandardDialogOptions options;
    options.barrierDismissible = false;
    // The two buttons change their meaning with the source file: confirm is import again when the
    // file exists and delete when it is gone, while cancel is delete or keep.
    if (unfinished.sourceExists) {
        options.btnCancel = QStringLiteral("删除");
        options.btnConfirm = QStringLiteral("重新导入");
    } else {
        options.btnCancel = QStringLiteral("保留");
        options.btnConfirm = QStringLiteral("删除");
    }
    auto *dialog = new ConfirmDialog(
        {StartupRecovery::unfinishedTitle, StartupRecovery::unfinishedText(unfinished)}, options);
    auto showing = dialog->show();
    const QVariant answer = co_await std::move(showing);
    // This test must come before toBool(): an invalid answer also converts to false, which would
    // delete the book when its source exists.
    if (!answer.isValid())
        co_return; // asked again at the next start
    const bool confirmed = answer.toBool();
    try {
        // With the source there, true imports again and false removes. With the source gone, true
        // removes and false keeps what was imported.
        if (unfinished.sourceExists && confirmed) {
            auto again = importAgain(unfinished);
            co_await std::move(again);
        } else if (unfinished.sourceExists || confirmed) {
            auto removing = ImportRecovery::remove(unfinished);
            co_await std::move(removing);
            Toasts::showInfo(QStringLiteral("已删除《") + unfinished.mark.name + QStringLiteral("》"));
        } else {
            ImportRecovery::keep(unfinished);
        }
    } catch (const AppException &error) {
        // A failure told here does not leave the coroutine, so the remaining books are still asked
        // about.
        Toasts::showFail(error.message());
    }
}

} // namespace

const QString StartupRecovery::unfinishedTitle = QStringLiteral("书籍导入未完成");

QString StartupRecovery::unfinishedText(const UnfinishedImport &unfinished)
{
    // arg() belongs to the last literal alone and runs before the parts are joined, so a book name
    // containing %1 is left as it is and the chapter count lands in the right place.
    QString text = QStringLiteral("上次导入《") + unfinished.mark.name
        + QStringLiteral("》时程序意外退出，只导入了 %1 章，书籍内容不完整。").arg(unfinished.chapters);
    const QString source = QDir::toNativeSeparators(unfinished.mark.source);
    if (unfinished.sourceExists)
        return text + QStringLiteral("\n\n可以删除这本书，或从原文件重新导入（先删除不完整的部分）：\n")
            + source;
    return text + QStringLiteral("\n\n原文件已不在：\n") + source
        + QStringLiteral("\n\n可以删除这本书，或保留已导入的部分。");
}

// The WebDAV account's password is the one secret the program keeps.
QCoro::Task<> StartupRecovery::lookOverSecrets(SecretStore &secrets)
{
    SecretStore::Recovery recovery;
    try {
        auto checking = secrets.recoverFiles();
        recovery = co_await std::move(checking);
    } catch (const std::exception &error) {
        // A failed check is logged and not shown, and the rest of run() still takes place.
        CommonLog::logError(QStringLiteral("StartupRecovery.secrets: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    const QString webdav = snapshot_keys::webDavConfig();
    // Silent unless a WebDAV configuration is stored and its secret is lost. When the store cannot
    // tell which secrets went (lostUnknown), this one counts as lost.
    if (!kv().containsKey(webdav) || !(recovery.lostUnknown || recovery.lost.contains(webdav)))
        co_return;
    QStringList aside;
    for (const QString &file : std::as_const(recovery.keptAside))
        aside << QDir::toNativeSeparators(file);
    RecoveryNotices::post({QStringLiteral("WebDAV 密码无法读取（密码文件已损坏，已另存为 ")
            + aside.join(QStringLiteral("、")) + QStringLiteral("）。"),
        QStringLiteral("快照暂不会上传到 WebDAV，请在「数据备份」中点「配置」重新输入 WebDAV 密码。")});
}

QCoro::Task<> StartupRecovery::run(SecretStore *secrets)
{
    if (!storage().isReady())
        co_return; // a start that never found its folders has nothing of its own to look over
    // The reference stays valid across the wait only if a store passed in outlives this task.
    auto looking = lookOverSecrets(secrets ? *secrets : SecretStore::instance());
    co_await std::move(looking);
    auto telling = tellRecoveries();
    co_await std::move(telling);
    auto offering = offerUnfinishedImports(storage().dataDir(), Master::uid());
    co_await std::move(offering);
}

QCoro::Task<> StartupRecovery::offerUnfinishedImports(QString dataDir, std::int64_t uid)
{
    auto finding = ImportRecovery::find(dataDir, uid);
    const QList<UnfinishedImport> unfinished = co_await std::move(finding);
    // Each question, with the removal or import it leads to, finishes before the next one shows.
    // The list is a local of this coroutine, so the reference holds across the waits.
    for (const UnfinishedImport &one : unfinished) {
        auto asking = askAbout(one);
        co_await std::move(asking);
    }
}

QCoro::Task<> StartupRecovery::tellRecoveries()
{
    const QList<RecoveryNotice> notices = RecoveryNotices::take();
    // A start with nothing to tell shows no dialog.
    if (notices.isEmpty())
        co_return;
    auto *dialog = new PromptDialog(
        {RecoveryNotices::title, RecoveryNotices::text(notices)}, RecoveryNotices::button, false);
    auto showing = dialog->show();
    co_await std::move(showing);
}
