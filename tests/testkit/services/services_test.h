#pragma once

#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "module/account/master.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"

#include <QCoreApplication>

#include <optional>

// A test with fresh process-wide services: the folders and the settings store (kv()) in its own
// temporary home, no start-up steps filled in (AppServices), and afterwards no account services
// (Master) and no open account or writer database. The REST client (api()) is installed once per
// process and left as it is.
class ServicesTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        storage().setFolders(home(), path(QStringLiteral("cache")), std::nullopt);
        waitFor(kv().preInit(home()));
        AppServices::instance().clear();
    }

    void TearDown() override
    {
        QCoreApplication::processEvents();
        waitFor(kv().waitForWrites());
        Master::setEnv(nullptr);
        UserDatabase::closeDb();
        WriterDatabaseUi::closeAll();
        AppServices::instance().clear();
    }
};
