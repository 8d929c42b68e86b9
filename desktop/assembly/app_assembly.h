#pragma once

#include <QPointer>

class DesktopAppLifecycle;
class WriteRecordManager;
class WriterMigrationWork;

// Connects the program's stores, account state, REST client and write records to the life cycle's
// start-up and account steps. Run once, after the life cycle is constructed and before preInit.
class AppAssembly
{
public:
    static void install(DesktopAppLifecycle *lifecycle);
    // The program's write records, made at the start-up check; null before it.
    static WriteRecordManager *writeRecords();
    // The work upgraded writer databases left pending; it runs after each open of a writer database.
    // Once the sync manager fills AppServices::syncResetDocumentSize, start(uid) runs what waits.
    static WriterMigrationWork *migrationWork();
    // Closes the account and writer databases at the end of the process.
    static void shutdown();
};
