#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

class DesktopAppLifecycle;
class HookBag;
class WriteRecordManager;
class WriterMigrationWork;

// Connects the program's stores, account state, REST client and write records to the life cycle's
// start-up and account steps. Run once, after the life cycle is constructed and before preInit.
class AppAssembly
{
public:
    // Fails when a required query (is a sync running, is everything synced) is left unanswered, or
    // any other required hook is empty, naming them.
    static void install(DesktopAppLifecycle *lifecycle);
    // The names of the required queries that nobody answers.
    static QStringList missingSafetyQueries();
    // "<bag>.<slot>" of every required hook left empty: the bags below, and those the push
    // connection and the notices make for themselves (their standard() services).
    static QStringList missingRequired();
    // The hook bags the assembly fills (the migration work's once it is made).
    static QList<HookBag *> hookBags();
    // The program's write records, made at the start-up check; null before it.
    static WriteRecordManager *writeRecords();
    // The work upgraded writer databases left pending; it runs after each open of a writer database.
    // Once the sync manager fills AppServices::syncResetDocumentSize, start(uid) runs what waits.
    static WriterMigrationWork *migrationWork();
    // Closes the account and writer databases at the end of the process.
    static void shutdown();
};
