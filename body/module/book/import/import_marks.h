#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// A book import under way: the account whose database the book goes into, the file the author
// picked, and the book's stored name and creation time, which find the book again.
struct ImportMark
{
    QString path; // the mark's own file
    std::int64_t uid = 0;
    QString source;
    QString name;
    std::int64_t createdAt = 0;
};

// The marks of book imports under way, in the folder "import" of the data folder. A mark is on the
// disk before the book is made and goes once the book is whole (or, after a failure, removed again),
// so a mark found by a later start names a book that a killed run left half made. Plain file work
// for any thread.
class ImportMarks
{
public:
    static QString folder(const QString &dataDir);
    // Writes the mark (through to the disk) and answers its path; fails with the reason.
    static QString begin(const QString &dataDir, const ImportMark &mark);
    // The import the mark stood for is over.
    static void finish(const QString &path);
    // The marks of the uid, oldest first. A file that is not a mark (unreadable, another format) is
    // left out.
    static QList<ImportMark> of(const QString &dataDir, std::int64_t uid);

    // A mark is a few hundred bytes; anything longer is not one.
    static constexpr qint64 sizeLimit = 64 * 1024;
};
