/*
 * Replays a typing-record file unit by unit and adds up words, working seconds, idle time and
 * active hours. The header is checked and read first, then a loop steps through the whole units.
 * Between units it carries the last relative second, the last absolute time and an open idle mark,
 * so a unit's worth depends on those before it. A damaged file ends in an exception, which
 * analyseAll turns into an error entry.
 */
#include "module/write/write_words_analyzer.h"

#include "module/write/write_files.h"
#include "module/write/write_words_file.h"
#include "tool/log/common_log.h"
#include "util/app_exception.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace {

// A leave unit holds the local wall clock labelled as UTC (see absoluteSecond), so reading it as
// UTC gives the local time back without a zone shift.
QDateTime utcOf(qint64 second)
{
    return QDateTime::fromSecsSinceEpoch(second, Qt::UTC);
}

// The working seconds one input earns on its own: half a second a word, at most a minute.
qint64 creditOf(qint32 alter)
{
    // 5 words earn (5 + 1) / 2 = 3 seconds and 200 words are capped at 60; a deletion or a zero
    // change earns 1. Widening before the + 1 avoids overflow at the largest alter.
    return alter > 0 ? std::min<qint64>((qint64(alter) + 1) / 2, 60) : 1;
}

} // namespace

WriteWordsInfo WriteWordsAnalyzer::analyse(const QString &file) const
{
    return analyseBytes(WriteFiles::read(file), file);
}

WriteWordsInfo WriteWordsAnalyzer::analyseBytes(const QByteArray &bytes, const QString &file) const
{
    using namespace WriteWordsFile;
    // This throws for a file shorter than the header, so the fixed header reads below stay in
    // bounds, and every unit before `end` is complete.
    const qsizetype end = wholeLength(bytes, file);
    if (end < bytes.size())
        CommonLog::logWarn(
            QStringLiteral("码字字数文件末尾不完整，忽略最后 %1 字节: ").arg(bytes.size() - end) + file);
    const char *data = bytes.constData();

    WriteWordsInfo info;
    info.version = quint8(data[0]);
    // Stateless makes a multi-byte character cut off at the end of the id count as an error
    // instead of being held back for a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    info.deviceId = decoder.decode(QByteArrayView(data + 1, deviceIdSize));
    if (decoder.hasError())
        throw AppException(QStringLiteral("码字字数文件已损坏 ") + file);
    info.day = qFromBigEndian<quint32>(data + 1 + deviceIdSize);

    qint64 lastRelative = 0;
    bool idle = false;
    std::optional<QDateTime> base;
    // Undoes exactly what the lazy case added, for an input whose distance from the previous one
    // is unknown.
    auto takeBackIdle = [&] {
        if (idle) {
            info.lazy -= 1;
            info.lazyDuration -= 60;
        }
    };
    for (qsizetype offset = headerSize; offset < end;) {
        const qint64 second = qFromBigEndian<quint32>(data + offset);
        const auto event = WriteEvent(quint8(data[offset + 4]));
        switch (event) {
        case WriteEvent::input: {
            const qint32 alter = qFromBigEndian<qint32>(data + offset + 5);
            info.words += alter;
            const qint64 credit = creditOf(alter);
            // Second 0 gives no usable time: the input earns its credit, but finishTime, base and
            // the hour counts stay as they are.
            if (second == 0) {
                info.duration += credit;
                takeBackIdle();
                lastRelative = 0;
            } else if (second > absoluteFrom) {
                const QDateTime t = utcOf(second);
                info.finishTime = t;
                base = t;
                if (!info.beginTime)
                    info.beginTime = t;
                info.frequents.add(t.time().hour(), 1);
                info.duration += credit;
                takeBackIdle();
                lastRelative = 0;
            } else {
                // Relative seconds count from the last absolute input. After one, an input at 20
                // earns its gap of 20; a 5-word input at 200 has a gap of 180, over the limit, and
                // earns only its credit of 3.
                const qint64 gap = second - lastRelative;
                // The lazy unit already added 60, so only the rest is added: a gap of 300 adds 240
                // and makes 300 in all.
                if (idle)
                    info.lazyDuration += gap - 60;
                info.duration += gap <= 60 ? gap : credit;
                if (base) {
                    const QDateTime m = base->addSecs(second);
                    // Several inputs within one minute count once for their hour. This must run
                    // before finishTime is moved on, as it compares with the previous input.
                    if (!info.finishTime || m.time().minute() != info.finishTime->time().minute())
                        info.frequents.add(m.time().hour(), 1);
                    info.finishTime = m;
                }
                lastRelative = second;
            }
            idle = false;
            break;
        }
        case WriteEvent::enter:
            // The first enter is kept, while each leave overwrites the one before.
            if (!info.enterTime)
                info.enterTime = utcOf(second);
            break;
        case WriteEvent::leave:
            info.leaveTime = utcOf(second);
            break;
        case WriteEvent::lazy:
            idle = true;
            info.lazy += 1;
            info.lazyDuration += 60;
            break;
        default:
            break;
        }
        // Events that add nothing must still be stepped over by their own size, or the next unit
        // would be read from the wrong byte.
        offset += unitSize(quint8(event));
    }
    return info;
}

QList<WriteWordsAnalyzer::Result> WriteWordsAnalyzer::analyseAll(const QStringList &files) const
{
    QList<Result> results;
    for (const QString &file : files) {
        try {
            results.append({file, analyse(file), QString()});
        } catch (const std::exception &error) {
            results.append({file, std::nullopt, QString::fromUtf8(error.what())});
        }
    }
    return results;
}
