/*
 * Checks that the loader fills the table from a CSV file one time, records that in the key-value
 * store, and tries again after a failure. Each test writes its own list, waits for the load to
 * end, then counts the rows in the database.
 */
#include "data/database/random_name/random_name_dao.h"
#include "data/database/random_name/random_name_database.h"
#include "data/database/random_name/random_name_loader.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/local_value_storage.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class RandomNameLoaderTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The done mark lives in this store, so it has to be ready before a load starts.
        waitFor(kv().preInit(home()));
    }
    void TearDown() override { RandomNameDatabase::closeDb(); }

    QString writeList(int rows)
    {
        QString text = QStringLiteral("type,location,category,condition,content\r\n");
        for (int i = 0; i < rows; ++i)
            text += QStringLiteral("6,0,,,兽%1\r\n").arg(i);
        const QString file = path(QStringLiteral("names.csv"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(text.toUtf8());
        return file;
    }

    // Opens the database itself, because a finished load leaves it closed; instance() can be used
    // after it.
    qint64 rowCount()
    {
        SqliteStatement s = RandomNameDatabase::init(home()).database().prepare(
            QStringLiteral("SELECT count(*), max(`id`) FROM `random_name`"));
        return s.step() ? s.columnInt64(0) : -1;
    }
};

} // namespace

TEST_F(RandomNameLoaderTest, FillsOnceInBatchesAndMarksItDone)
{
    const QString list = writeList(4500);
    EXPECT_TRUE(waitFor(RandomNameLoader::loadOnce(home(), list)));
    EXPECT_FALSE(RandomNameDatabase::isOpen()); // closed after the fill
    EXPECT_EQ(kv().getBool(QStringLiteral("init_random_name")), true);
    EXPECT_EQ(rowCount(), 4500);
    // Asking for length 2 leaves out 兽10 and beyond, which have at least 3 characters. The limit
    // of 21 is above the 10 matches, so it hides none.
    EXPECT_EQ(RandomNameDatabase::instance()
                  .randomNameDao()
                  .listRandom(6, 0, std::nullopt, std::nullopt, 2, 21)
                  .size(),
        10); // 兽0 … 兽9

    // Marked done: a second start leaves the table alone.
    RandomNameDatabase::instance().randomNameDao().deleteAll();
    EXPECT_FALSE(waitFor(RandomNameLoader::loadOnce(home(), list)));
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(RandomNameLoaderTest, AFailedFillStaysUnmarkedAndRunsAgain)
{
    EXPECT_FALSE(waitFor(RandomNameLoader::loadOnce(home(), path(QStringLiteral("missing.csv")))));
    // No value at all, rather than false: a failed load writes no mark.
    EXPECT_FALSE(kv().getBool(QStringLiteral("init_random_name")).has_value());
    EXPECT_TRUE(waitFor(RandomNameLoader::loadOnce(home(), writeList(3))));
    EXPECT_EQ(rowCount(), 3);
}
