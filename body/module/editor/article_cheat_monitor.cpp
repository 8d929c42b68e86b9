/*
 * Turns each report of implausible typing into one text line and hands it to warn, which alone
 * picks the destination.
 */
#include "article_cheat_monitor.h"

#include <QDebug>

ArticleCheatMonitor::ArticleCheatMonitor(Sink sink)
    : _sink(std::move(sink))
{ }

void ArticleCheatMonitor::onInputFrequency(qint64 interval)
{
    warn(QStringLiteral("WriteCheatMonitor onInputFrequency interval:%1").arg(interval));
}

void ArticleCheatMonitor::onWriteFaster(int words, qint64 interval)
{
    warn(QStringLiteral("WriteCheatMonitor onWriteFaster word:%1 duration:%2").arg(words).arg(interval));
}

void ArticleCheatMonitor::onInputTooMany(int words)
{
    warn(QStringLiteral("WriteCheatMonitor onInputTooMany word:%1").arg(words));
}

void ArticleCheatMonitor::warn(const QString &line)
{
    // An empty std::function tests false, so a monitor built without a sink logs instead.
    if (_sink)
        _sink(line);
    else
        qWarning().noquote() << line;
}
