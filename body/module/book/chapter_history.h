#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppClock;

// One stored version of a chapter, read back from its history file.
class ChapterHistory
{
public:
    ChapterHistory(qint64 time, QString source);

    // Seconds since the epoch when the version was stored.
    qint64 time() const { return _time; }
    // The version's text without the inline style markup (made on first use).
    const QString &text() const;
    // The version as stored, markup included.
    const QString &source() const { return _source; }
    // "yyyy.MM.dd HH:mm:ss" in local time.
    QString getTime() const;

private:
    qint64 _time;
    QString _source;
    mutable std::optional<QString> _text;
};

// The history file of a chapter: records oldest first, each the text's UTF-8 bytes, their length
// (unsigned 32-bit big-endian) and the time in seconds (unsigned 32-bit big-endian); read from the
// end. Files are replaced whole through a synced temporary file, so a crash leaves the old or the
// new file.

// The versions, newest first; a missing or empty file has none. A damaged file (a length pointing
// before the start, text that is not UTF-8) fails with a message naming the file. The file is read
// off the calling thread.
QCoro::Task<QList<ChapterHistory>> readChapterHistory(QString file);
QList<ChapterHistory> readChapterHistoryNow(const QString &file);

// Appends `text` as the newest version, keeping the newest `count` versions in all (the new one
// included; at least the new one). Unless `force`, an empty text or one too close to the latest
// version (length within 50 UTF-16 units and bigram similarity above 0.4) appends nothing. Answers
// the file, or none when nothing was appended. A file whose records cannot be walked keeps the
// readable newest versions; the damaged file is kept beside it as "<file>.damaged" and logged.
std::optional<QString> makeChapterHistory(
    const QString &file, const QString &text, qint64 count, bool force, const AppClock *clock = nullptr);

// A version to add: its text as stored and the time it was kept, in seconds since the epoch.
struct ChapterHistoryVersion
{
    QString text;
    qint64 time = 0;
};

// Adds the versions, oldest first, as `makeChapterHistory` would one after another at their own
// times (the first unforced unless `forceFirst`, the later ones forced), in one write that keeps the
// newest `count` versions in all. Answers the file, or none when nothing was added.
std::optional<QString> makeChapterHistories(
    const QString &file, const QList<ChapterHistoryVersion> &versions, qint64 count, bool forceFirst);

// Whether `makeChapterHistory` unforced would append `text` to the file; reads the newest version
// only and changes nothing (a file it cannot read answers true).
bool chapterHistoryWanted(const QString &file, const QString &text);

// The newest version of a history file as the gate read it: while the file keeps its path, size and
// modification time, the next check compares against it instead of reading the file again.
struct ChapterHistoryLatest
{
    QString file;
    qint64 size = -1;
    qint64 modified = 0;
    // None when the file holds no version.
    std::optional<QString> text;
    // The text without the white space the similarity drops.
    QString comparable;
    // A version kept in memory that no file holds yet: the newest, whatever the file holds.
    bool held = false;
};

struct ChapterHistoryGate
{
    bool wanted = false;
    // What the check read (or reused); none when it read nothing or the file could not be read.
    std::optional<ChapterHistoryLatest> latest;
};

// The text as a version held in memory, for the checks that follow it.
ChapterHistoryLatest heldChapterVersion(const QString &text);

// `chapterHistoryWanted` that reuses `known` when it is held or still describes the file, and
// answers what it compared against for the next check.
ChapterHistoryGate chapterHistoryGate(
    const QString &file, const QString &text, const std::optional<ChapterHistoryLatest> &known);

// Empties the file.
void resetChapterHistoryFile(const QString &file);

// Sørensen–Dice similarity of two texts over their UTF-16 bigrams, after dropping the white space
// next to ASCII word characters (white space between Chinese characters stays).
double chapterSimilarity(const QString &a, const QString &b);
