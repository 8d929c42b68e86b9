#pragma once

#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/account/master.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"

#include <QCoreApplication>

#include <optional>

// A test with the process-wide services in its own temporary home: the folders and the settings
// store (kv()). Every global goes back to how a fresh process has it after each test (the shared
// main() resets the slate); the REST client (api()) is installed once per process and left as it is.
class ServicesTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        storage().setFolders(home(), path(QStringLiteral("cache")), std::nullopt);
        waitFor(kv().preInit(home()));
    }

    void TearDown() override
    {
        QCoreApplication::processEvents();
        // The test's settings land in its home before the home goes, and the databases close while
        // their folder is still there (the slate's reset comes after the fixture is gone).
        waitFor(kv().waitForWrites());
        UserDatabase::closeDb();
        WriterDatabaseUi::closeAll();
    }

    // What the test logged (its fixture's own members going included) reaches the log in its home
    // before the home goes: a line the log's thread wrote later would make the folder again.
    ~ServicesTest() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CommonLog::flush();
    }
};
