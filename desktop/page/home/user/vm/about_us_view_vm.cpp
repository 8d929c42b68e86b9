/*
 * Serves the about page: it collects version, path and database details as text, exports the
 * current log file and runs the debug tools. The export and the tools go through the replaceable
 * functions in Actions, except the debug switch, which writes its setting directly. runTool finds
 * the tool by comparing the row's text with the name constants that toolNames also returns, so a
 * row with a text of its own would match nothing.
 */
#include "about_us_view_vm.h"

#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/account/master.h"
#include "module/helper/write_data_wipe.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/app/app_lifecycle.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/file_share.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "util/app_exception.h"
#include "util/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

AboutUsViewVm::Actions AboutUsViewVm::Actions::standard()
{
    Actions actions;
    actions.optimizeCloudSpace = []() -> QCoro::Task<> {
        auto running = syncManager().optimizeCloudSpace();
        co_await std::move(running);
    };
    actions.uploadAllowOverwrite = [](qint64 sequence) -> QCoro::Task<> {
        auto running = syncManager().uploadAllowOverwrite(sequence);
        co_await std::move(running);
    };
    actions.cleanUnEntity = []() -> QCoro::Task<> {
        auto running = syncManager().cleanUnEntity();
        co_await std::move(running);
    };
    // Master::uid() is read when the tool runs, not when the actions are built, so the wipe
    // applies to the account signed in at that moment.
    actions.swipeWriteData = []() -> QCoro::Task<> {
        auto running = WriteDataWipe::swipeWriteData(Master::uid());
        co_await std::move(running);
    };
    actions.share = [](QString title, QString path) -> QCoro::Task<bool> {
        auto sharing = FileShare::share(title, path);
        const bool saved = co_await std::move(sharing);
        co_return saved;
    };
    return actions;
}

AboutUsViewVm::AboutUsViewVm(QObject *parent)
    : AboutUsViewVm(Actions::standard(), parent)
{ }

AboutUsViewVm::AboutUsViewVm(Actions actions, QObject *parent)
    : BaseViewModel(false, parent)
    , _actions(std::move(actions))
{ }

QString AboutUsViewVm::versionName()
{
    return Devices::get().versionName();
}

QString AboutUsViewVm::appInfoText()
{
    const Devices &devices = Devices::get();
    const QString data = storage().dataDir();
    QString text;
    // With version name 1.2 and version code 30 the line ends in v1.2+30.
    text += QStringLiteral("版本号：v") + devices.versionName() + QLatin1Char('+')
        + QString::number(devices.versionCode()) + QLatin1Char('\n');
    text += QStringLiteral("设备号：") + devices.deviceId() + QLatin1Char('\n');
    text += QStringLiteral("数据目录：") + data + QLatin1Char('\n');
    text += QStringLiteral("缓存目录：") + storage().cacheDir() + QLatin1Char('\n');
    text += QStringLiteral("安装目录：") + LocalFileStorage::installPath() + QLatin1Char('\n');
    // The files the stores opened, as the stores know them.
    const QString userDb = UserDatabase::isOpen() ? UserDatabase::instance().dbPath() : QString();
    text += QStringLiteral("用户数据库：") + userDb + QLatin1Char('\n');
    QString writerDb;
    // An AppException is the one kind of failure taken as "no database"; other exceptions leave
    // the function.
    try {
        writerDb = WriterDatabaseUi::db().dbPath();
    } catch (const AppException &) {
        // No account's database is open: the line stays empty.
    }
    text += QStringLiteral("创作数据库：") + writerDb + QLatin1Char('\n');
    text += QStringLiteral("数据库版本：") + QString::fromLatin1(sqlite3_libversion()) + QLatin1Char('\n');
    return text;
}

QStringList AboutUsViewVm::toolNames(bool debug)
{
    // The fourth row names what a press will do, so while debug is on it offers to switch it off.
    return {optimizeName, overwriteName, cleanName, debug ? debugOffName : debugOnName, wipeName};
}

qint64 AboutUsViewVm::parseSequence(const QString &text)
{
    return Values::parseInt(text);
}

QCoro::Task<> AboutUsViewVm::exportLog()
{
    // Lines still buffered belong to today's file.
    CommonLog::flush();
    const QString file = CommonLog::currentLogFile();
    // An empty path and a path without a file both count as no log, and no save dialog is opened.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        showInfo(QStringLiteral("没有日志"));
        co_return;
    }
    // The save dialog can outlast the page; the pointer is null then and the toast is skipped.
    QPointer<AboutUsViewVm> self(this);
    // Carries the error text out of the catch block. A cancelled dialog answers false without an
    // exception, so this stays empty and nothing is shown.
    QString failure;
    try {
        auto sharing = _actions.share(QStringLiteral("导出日志文件"), file);
        co_await std::move(sharing);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (self && !failure.isEmpty())
        showFail(failure);
}

QCoro::Task<bool> AboutUsViewVm::runTool(QString name, QString sequenceText)
{
    if (name == overwriteName) {
        const qint64 sequence = parseSequence(sequenceText);
        // The text "abc" parses to 0 and "-3" to a number below 1, so both are refused before
        // anything is sent; "12" goes through.
        if (sequence < 1) {
            showInfo(QStringLiteral("无效同步序列"));
            co_return false;
        }
        auto running = waiting([this, sequence] { return _actions.uploadAllowOverwrite(sequence); });
        co_await std::move(running);
        co_return true;
    }
    if (name == optimizeName) {
        auto running = waiting([this] { return _actions.optimizeCloudSpace(); });
        co_await std::move(running);
    } else if (name == cleanName) {
        auto running = waiting([this] { return _actions.cleanUnEntity(); });
        co_await std::move(running);
    } else if (name == debugOnName || name == debugOffName) {
        // The stored value comes from the running flag, not from the row's name: with appDebug()
        // false, true is written whichever of the two names came in.
        auto storing = kv().setBool(QStringLiteral("Debug"), !appDebug());
        co_await std::move(storing);
        showInfo(QStringLiteral("调试模式变更成功，重启墨岚创作生效"));
    } else if (name == wipeName) {
        auto running = waiting([this] { return _actions.swipeWriteData(); });
        co_await std::move(running);
    }
    // A name that matches no tool ends here too and answers true without having done anything.
    co_return true;
}
