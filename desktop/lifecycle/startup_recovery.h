#pragma once

#include <QCoroTask>
#include <QString>

#include <cstdint>

class SecretStore;
struct UnfinishedImport;

// What start-up put right is told to the author once, on the home page after start-up: the secret
// store is looked over first, then every recovery of the run (RecoveryNotices) shows in one dialog
// that says what was reset and what to do now. Then each book whose import a killed run cut short is
// offered to be imported again from its file (or, with the file gone, kept as it is) or removed.
class StartupRecovery
{
public:
    // `secrets`: the program's store when none is given.
    static QCoro::Task<> run(SecretStore *secrets = nullptr);

    // Looks the secret store over: a WebDAV password it lost is a recovery to tell.
    static QCoro::Task<> lookOverSecrets(SecretStore &secrets);
    // Shows the recoveries posted so far, if any, in one dialog and waits until it is closed.
    static QCoro::Task<> tellRecoveries();
    // Asks about each unfinished import of the account and does what the author chose.
    static QCoro::Task<> offerUnfinishedImports(QString dataDir, std::int64_t uid);

    static const QString unfinishedTitle;
    // The dialog's text for one unfinished import.
    static QString unfinishedText(const UnfinishedImport &unfinished);
};
