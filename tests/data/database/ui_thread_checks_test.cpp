#include "data/database/box/dataset.h"
#include "data/database/random_name/random_name_database.h"
#include "data/database/user/user_database.h"
#include "data/database/writer/writer_database_ui.h"
#include "testkit/case_name.h"
#include "testkit/on_new_thread.h"
#include "tool/storage/local_value_storage.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

struct ThreadOwnedStore
{
    const char *name;
    std::function<void()> touch;
    const char *message;
};

class UiThreadStoreDeathTest : public ::testing::TestWithParam<ThreadOwnedStore>
{
protected:
    // The checked build re-runs this binary for the test alone: Qt's threads are running here, and a
    // fork of a process with threads may hang.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

} // namespace

// The UI thread's stores end the process, naming themselves, when another thread touches them; on
// the UI thread they carry on.
TEST_P(UiThreadStoreDeathTest, EndsTheProcessWhenAnotherThreadTouchesIt)
{
    const ThreadOwnedStore &store = GetParam();
    store.touch();
    EXPECT_DEATH(testkit::onNewThread(store.touch), store.message);
}

INSTANTIATE_TEST_SUITE_P(Stores, UiThreadStoreDeathTest,
    ::testing::Values(ThreadOwnedStore {"settings", [] { kv(); },
                          R"(kv\(\) \(the settings store\) belongs to the UI thread)"},
        ThreadOwnedStore {
            "account_database", [] { UserDatabase::isOpen(); }, "UserDatabase belongs to the UI thread"},
        ThreadOwnedStore {"writer_database", [] { WriterDatabaseUi::oldDb(); },
            "WriterDatabaseUi belongs to the UI thread"},
        ThreadOwnedStore {"random_name_database", [] { RandomNameDatabase::isOpen(); },
            "RandomNameDatabase belongs to the UI thread"},
        ThreadOwnedStore {"boxes", [] { Dataset::folder(); }, "Dataset belongs to the UI thread"}),
    testkit::CaseName());
