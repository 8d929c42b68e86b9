#include "module/book/chapter_history.h"

#include "module/editor/editor_markup.h"
#include "module/write/write_files.h"
#include "tool/log/common_log.h"
#include "tool/tasks/background.h"
#include "tool/time/app_clock.h"
#include "util/app_exception.h"
#include "util/novel/writes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr qint64 trailerSize = 8; // length + time
constexpr qsizetype similarLength = 50;
constexpr double similarEnough = 0.4;

[[noreturn]] void damaged(const QString &what, const QString &file)
{
    throw AppException(what + QLatin1Char(' ') + file);
}

quint32 readBigEndian(const char *at)
{
    return qFromBigEndian<quint32>(at);
}

QString strictUtf8(QByteArrayView bytes, const QString &file)
{
    QStringDecoder decoder(QStringConverter::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        damaged(QStringLiteral("历史版本文件不是有效的UTF-8:"), file);
    return text;
}

// Reads the 4 bytes at `position` of an open file.
quint32 readWordAt(QFile &in, qint64 position)
{
    if (position < 0 || !in.seek(position))
        damaged(QStringLiteral("setPosition failed"), in.fileName());
    char word[4];
    if (in.read(word, 4) != 4)
        damaged(QStringLiteral("setPosition failed"), in.fileName());
    return readBigEndian(word);
}

// The newest version as stored, or none for a missing or empty file; fails when it cannot be read.
std::optional<QString> readLatestChapterContent(const QString &file)
{
    QFile in(file);
    if (!in.exists() || in.size() == 0)
        return std::nullopt;
    if (!in.open(QIODevice::ReadOnly))
        damaged(QStringLiteral("无法读取历史版本文件:"), file);
    const qint64 end = in.size();
    const qint64 length = readWordAt(in, end - trailerSize);
    const qint64 start = end - trailerSize - length;
    if (start < 0 || !in.seek(start))
        damaged(QStringLiteral("setPosition failed"), file);
    return strictUtf8(in.read(length), file);
}

// Keeps a copy of a damaged file beside it, so that emptying or trimming it loses nothing for good.
void keepAside(const QString &file, const QString &why)
{
    const QString aside = file + QStringLiteral(".damaged");
    try {
        WriteFiles::replace(aside, WriteFiles::read(file));
        CommonLog::logWarn(
            QStringLiteral("历史版本文件已损坏（") + why + QStringLiteral("），原文件已另存为 ") + aside);
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("历史版本文件已损坏（") + why + QStringLiteral("），另存失败：")
            + QString::fromUtf8(error.what()));
    }
}

// The text as the similarity compares it, and the similarity of two such texts.
QString similarityText(const QString &text);
double comparableSimilarity(const QString &a, const QString &b);

// Whether the new text differs enough from the newest version (none: there is none) to be kept;
// `comparable` is the newest version's similarity text when the caller already has it.
bool differsEnough(
    const std::optional<QString> &latest, const QString &text, const QString *comparable = nullptr)
{
    if (!latest)
        return true;
    if (std::abs(text.size() - latest->size()) >= similarLength)
        return true;
    const double s
        = comparableSimilarity(comparable ? *comparable : similarityText(*latest), similarityText(text));
    if (std::isnan(s))
        return false;
    return s <= similarEnough;
}

// Whether the new text differs enough from the newest version to be kept; a file whose newest
// version cannot be read is kept aside and emptied.
bool compareContent(const QString &file, const QString &text)
{
    std::optional<QString> latest;
    try {
        latest = readLatestChapterContent(file);
    } catch (const std::exception &error) {
        keepAside(file, QString::fromUtf8(error.what()));
        WriteFiles::replace(file, QByteArray());
        return true;
    }
    return differsEnough(latest, text);
}

// The offset from which the newest `keep` records run to the end of the file. A length that points
// before the start ends the walk there: the records walked so far are what can still be read.
qint64 keptTail(QFile &in, qint64 keep, bool &broken)
{
    qint64 p = in.size();
    for (qint64 i = 0; i < keep && p > 0; ++i) {
        if (p < trailerSize) {
            broken = true;
            break;
        }
        const qint64 previous = p - readWordAt(in, p - trailerSize) - trailerSize;
        if (previous < 0) {
            broken = true;
            break;
        }
        p = previous;
    }
    return std::max<qint64>(p, 0);
}

// One record: the text's UTF-8 bytes, their length and the time, both big-endian.
void appendRecord(QByteArray &to, const QByteArray &text, quint32 time)
{
    if (quint64(text.size()) > 0xFFFFFFFFull)
        throw AppException(QStringLiteral("章节内容过长，无法保存历史版本"));
    char trailer[trailerSize];
    qToBigEndian<quint32>(quint32(text.size()), trailer);
    qToBigEndian<quint32>(time, trailer + 4);
    to.append(text);
    to.append(trailer, trailerSize);
}

quint32 recordTime(qint64 seconds)
{
    return quint32(std::clamp<qint64>(seconds, 0, 0xFFFFFFFFLL));
}

// Appends the records (`added` of them) and keeps the newest `count` records in all, in one write.
void appendHistoryData(const QString &file, const QByteArray &records, qint64 added, qint64 count)
{
    QFile in(file);
    if (!in.exists()) {
        WriteFiles::replace(file, records);
        return;
    }
    if (!in.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取历史版本文件: ") + file);
    bool broken = false;
    const qint64 from = keptTail(in, std::max<qint64>(std::max<qint64>(count, 1) - added, 0), broken);
    if (!in.seek(from))
        damaged(QStringLiteral("setPosition failed"), file);
    QByteArray kept = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw AppException(QStringLiteral("无法读取历史版本文件: ") + file);
    in.close();
    if (broken)
        keepAside(file, QStringLiteral("记录长度超出文件开头"));
    kept.append(records);
    WriteFiles::replace(file, kept);
}

} // namespace

ChapterHistory::ChapterHistory(qint64 time, QString source)
    : _time(time)
    , _source(std::move(source))
{ }

const QString &ChapterHistory::text() const
{
    if (!_text)
        _text = editorCleanContent(_source);
    return *_text;
}

QString ChapterHistory::getTime() const
{
    return QDateTime::fromSecsSinceEpoch(_time).toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

QList<ChapterHistory> readChapterHistoryNow(const QString &file)
{
    QList<ChapterHistory> versions;
    if (!QFileInfo::exists(file))
        return versions;
    const QByteArray bytes = WriteFiles::read(file);
    qint64 p = bytes.size();
    while (p >= 1) {
        if (p < trailerSize)
            damaged(QStringLiteral("setPosition failed"), file);
        const qint64 time = readBigEndian(bytes.constData() + p - 4);
        const qint64 length = readBigEndian(bytes.constData() + p - 8);
        p = p - length - trailerSize;
        if (p < 0)
            damaged(QStringLiteral("setPosition failed"), file);
        versions.append(ChapterHistory(time, strictUtf8(QByteArrayView(bytes).sliced(p, length), file)));
    }
    return versions;
}

QCoro::Task<QList<ChapterHistory>> readChapterHistory(QString file)
{
    auto job = [file] { return readChapterHistoryNow(file); };
    co_return co_await runInBackground(std::move(job));
}

std::optional<QString> makeChapterHistory(
    const QString &file, const QString &text, qint64 count, bool force, const AppClock *clock)
{
    const qint64 now = (clock ? clock : AppClock::system())->nowMs() / 1000;
    return makeChapterHistories(file, {ChapterHistoryVersion {text, now}}, count, force);
}

std::optional<QString> makeChapterHistories(
    const QString &file, const QList<ChapterHistoryVersion> &versions, qint64 count, bool forceFirst)
{
    // Added one by one, each would keep the newest `count` - 1 before it: the newest `count` stay.
    const qint64 kept = std::max<qint64>(count, 1);
    qsizetype first = versions.size() - qsizetype(std::min<qint64>(kept, versions.size()));
    if (first == 0 && !forceFirst && !versions.isEmpty()) {
        const QString &text = versions.first().text;
        if (text.isEmpty() || !compareContent(file, text))
            first = 1;
    }
    if (first >= versions.size())
        return std::nullopt;
    QByteArray records;
    for (qsizetype i = first; i < versions.size(); ++i)
        appendRecord(records, versions[i].text.toUtf8(), recordTime(versions[i].time));
    appendHistoryData(file, records, versions.size() - first, count);
    return file;
}

bool chapterHistoryWanted(const QString &file, const QString &text)
{
    return chapterHistoryGate(file, text, std::nullopt).wanted;
}

ChapterHistoryGate chapterHistoryGate(
    const QString &file, const QString &text, const std::optional<ChapterHistoryLatest> &known)
{
    ChapterHistoryGate gate;
    if (text.isEmpty())
        return gate;
    const QFileInfo info(file);
    const qint64 size = info.exists() ? info.size() : -1;
    const qint64 modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    if (known
        && (known->held || (known->file == file && known->size == size && known->modified == modified))) {
        gate.latest = known;
    } else {
        ChapterHistoryLatest latest {file, size, modified, std::nullopt, QString()};
        try {
            latest.text = readLatestChapterContent(file);
        } catch (const std::exception &) {
            gate.wanted = true; // the append mends the file
            return gate;
        }
        if (latest.text)
            latest.comparable = similarityText(*latest.text);
        gate.latest = std::move(latest);
    }
    gate.wanted = differsEnough(gate.latest->text, text, &gate.latest->comparable);
    return gate;
}

ChapterHistoryLatest heldChapterVersion(const QString &text)
{
    ChapterHistoryLatest latest;
    latest.text = text;
    latest.comparable = similarityText(text);
    latest.held = true;
    return latest;
}

void resetChapterHistoryFile(const QString &file)
{
    WriteFiles::replace(file, QByteArray());
}

namespace {

// Sorts by bytes, lowest first (four counting passes): a chapter's 100,000 bigrams are sorted on
// every save while the author types, which a comparison sort makes the slowest step of the save.
void sortKeys(std::vector<quint32> &keys)
{
    std::vector<quint32> buffer(keys.size());
    for (int shift = 0; shift < 32; shift += 8) {
        std::array<size_t, 257> starts {};
        for (const quint32 key : keys)
            ++starts[((key >> shift) & 0xFF) + 1];
        for (size_t b = 1; b < starts.size(); ++b)
            starts[b] += starts[b - 1];
        for (const quint32 key : keys)
            buffer[starts[(key >> shift) & 0xFF]++] = key;
        keys.swap(buffer);
    }
}

} // namespace

double chapterSimilarity(const QString &first, const QString &second)
{
    return comparableSimilarity(similarityText(first), similarityText(second));
}

namespace {

QString similarityText(const QString &text)
{
    // ECMAScript's /\s+\b|\b\s/g: "\b" counts ASCII letters, digits and "_" as word characters, as
    // PCRE2's does without Unicode properties; "\s" is spelled out as ECMAScript's set.
    static const QRegularExpression spaces(
        Writes::whiteSpaceClass() + QStringLiteral("+\\b|\\b") + Writes::whiteSpaceClass());
    QString result = text;
    result.remove(spaces);
    return result;
}

double comparableSimilarity(const QString &a, const QString &b)
{
    if (a.isEmpty() && b.isEmpty())
        return 1;
    if (a.isEmpty() || b.isEmpty())
        return 0;
    if (a == b)
        return 1;
    if (a.size() < 2 || b.size() < 2)
        return 0;
    // A save usually changes a few characters: the bigrams of the shared start and end match one to
    // one, and only the ones around the change are counted (the count of a multiset intersection
    // grows by exactly the bigrams both sides share).
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype head = 0;
    while (head < shorter && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    qint64 matches = std::max<qsizetype>(head - 1, 0) + std::max<qsizetype>(tail - 1, 0);
    // The bigrams that start in [from, to] of a text whose last `tail` characters are shared.
    const auto bigrams = [head, tail](const QString &text) {
        const qsizetype from = std::max<qsizetype>(head - 1, 0);
        const qsizetype to = std::min(text.size() - 2, text.size() - 1 - tail);
        std::vector<quint32> pairs;
        for (qsizetype i = from; i <= to; ++i)
            pairs.push_back((quint32(text[i].unicode()) << 16) | text[i + 1].unicode());
        sortKeys(pairs);
        return pairs;
    };
    const std::vector<quint32> x = bigrams(a);
    const std::vector<quint32> y = bigrams(b);
    // Each bigram of the second text matches one unused equal bigram of the first: the sum over
    // bigrams of the smaller multiplicity.
    for (size_t i = 0, j = 0; i < x.size() && j < y.size();) {
        if (x[i] < y[j]) {
            ++i;
        } else if (y[j] < x[i]) {
            ++j;
        } else {
            ++matches;
            ++i;
            ++j;
        }
    }
    return 2.0 * double(matches) / double(a.size() + b.size() - 2);
}

} // namespace
