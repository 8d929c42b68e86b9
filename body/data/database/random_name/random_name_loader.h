#pragma once

#include <QCoroTask>
#include <QString>

// Fills the random-name table from the program's list once per machine: while the setting
// "init_random_name" is not true it empties the table, inserts the list's rows in batches of 2,000,
// sets the setting and closes the database. A failure is logged and leaves the setting unset, so
// the next start tries again.
class RandomNameLoader
{
public:
    static constexpr int batchSize = 2000;
    static inline const QString doneKey = QStringLiteral("init_random_name");
    static inline const QString assetPath = QStringLiteral(":/assets/csv/random_name.csv");

    // Returns whether the table was filled by this call.
    static QCoro::Task<bool> loadOnce(QString dataDir, QString listFile = assetPath);
};
