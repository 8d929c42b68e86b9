#pragma once

#include "data/database/random_name/random_name_loader.h"

#include <QCoroTask>
#include <QString>

// The store files of a first start (no "db" folder in the data folder yet). The account file's key,
// the account and writer
// databases, the random-name table filled from the program's list (RandomNameLoader's work, then
// marked done by the caller) and the element-name index store are made off the UI thread in folders beside
// their own, without a sync per write, synced once and then moved into place whole ("indexes" first, "db"
// last); the stores then open finished files. A start ended midway leaves a folder either whole or
// not there: the next start makes again what is missing and removes what an earlier one left aside.
class NewStoreFiles
{
public:
    // Makes "<dataDir>/db" (and "<dataDir>/indexes" when missing) with the files of `uid` when there
    // is no "db"; false when there was one, which is left as it is. Throws when a folder cannot be made.
    static bool make(
        const QString &dataDir, qint64 uid, const QString &namesList = RandomNameLoader::assetPath);
    // make() on the shared pool, completing on the caller's thread.
    static QCoro::Task<bool> prepare(
        QString dataDir, qint64 uid, QString namesList = RandomNameLoader::assetPath);
    // The prefix of a folder being made beside `name` ("db", "indexes").
    static QString asidePrefix(const QString &name);
};
