#pragma once

#include "module/book/import/import_marks.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>

// A book import that a killed run left half made, found at the next start by the mark it left
// (ImportMarks): the book as far as it was stored, and whether the file it came from is still there.
struct UnfinishedImport
{
    ImportMark mark;
    std::int64_t bookId = 0;
    std::int64_t chapters = 0;
    bool sourceExists = false;
};

// What becomes of an unfinished import: the author removes the book, or keeps it as it is, or
// imports the file again (the book is removed first; the new import makes a whole one). UI thread;
// the current account's writer database.
class ImportRecovery
{
public:
    // The unfinished imports of the account `uid`, oldest first. A mark of another account waits for
    // a start of that account; a mark whose book is not there (never made, removed since) goes.
    static QCoro::Task<QList<UnfinishedImport>> find(QString dataDir, std::int64_t uid);
    // Removes the half-made book, then the mark.
    static QCoro::Task<> remove(UnfinishedImport unfinished);
    // Keeps the book as it is and forgets the mark.
    static void keep(const UnfinishedImport &unfinished);
};
