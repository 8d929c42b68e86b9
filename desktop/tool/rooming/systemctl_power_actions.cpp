/*
 * Maps an action number to a systemctl verb, runs it while the coroutine is suspended, and turns
 * any result other than a normal exit with code 0 into an AppException.
 */
#include "desktop/tool/rooming/systemctl_power_actions.h"

#include "tool/log/common_log.h"
#include "util/app_exception.h"
#include "util/own_files.h"

#include <QCoroProcess>
#include <QProcess>
#include <QStandardPaths>

QStringList SystemctlPowerActions::arguments(int action)
{
    switch (action) {
    case shutDown:
        return {QStringLiteral("poweroff")};
    case restart:
        return {QStringLiteral("reboot")};
    case hibernate:
        return {QStringLiteral("hibernate")};
    default:
        throw AppException(QStringLiteral("未知类型:") + QString::number(action));
    }
}

QCoro::Task<void> SystemctlPowerActions::run(int action)
{
    // Comes first, so an unknown number throws before any program is looked up.
    const QStringList args = arguments(action);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (program.isEmpty())
        throw AppException(QStringLiteral("找不到 systemctl"));
    CommonLog::logInfo(QStringLiteral("PowerActions: systemctl ") + args.join(QLatin1Char(' ')));
    QProcess process;
    // The modifier runs in the child just before the program starts, so this process keeps its own
    // umask.
    process.setChildProcessModifier(&OwnFiles::restoreUserUmask);
    co_await qCoro(process).start(program, args);
    co_await qCoro(process).waitForFinished(-1);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        co_return;
    // Standard error is used only when standard output is blank after trimming, and the exit code
    // only when both are.
    QString answer = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    if (answer.isEmpty())
        answer = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (answer.isEmpty())
        answer = QStringLiteral("执行失败，退出码 ") + QString::number(process.exitCode());
    throw AppException(answer);
}
