#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testkit {

// Ends a test's own process: the failures recorded in it go to stderr, and the code is 0 with
// "own process passed" when there were none. The folder (the process's temporary home, which no
// destructor removes now) is removed first.
[[noreturn]] inline void endOwnProcess(const std::string &folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    bool failed = false;
    for (int i = 0; i < result->total_part_count(); ++i) {
        const ::testing::TestPartResult &part = result->GetTestPartResult(i);
        if (!part.failed())
            continue;
        failed = true;
        std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
            part.message());
    }
    if (!failed)
        std::fprintf(stderr, "own process passed\n");
    std::fflush(stderr);
    _exit(failed ? 1 : 0); // the application's threads still run: no static destructors
}

// Sets gtest's death-test style for its own lifetime and puts the earlier one back after.
class DeathTestStyle
{
public:
    explicit DeathTestStyle(const char *style)
        : _earlier(GTEST_FLAG_GET(death_test_style))
    {
        GTEST_FLAG_SET(death_test_style, style);
    }
    ~DeathTestStyle() { GTEST_FLAG_SET(death_test_style, _earlier); }
    DeathTestStyle(const DeathTestStyle &) = delete;
    DeathTestStyle &operator=(const DeathTestStyle &) = delete;

private:
    std::string _earlier;
};

} // namespace testkit

// Runs the statement in a process of its own, so that what it sets for the whole process, such as a
// file size limit, reaches no other test and none of this process's files; its failures fail the
// test here. `folder` is that process's temporary home (a std::string). The death-test style is
// "threadsafe" only for this use (the application's threads may run), the earlier one after.
// The child starts the binary afresh and re-runs the whole test from its start up to this point.
#define EXPECT_IN_OWN_PROCESS(statement, folder)                                                             \
    do {                                                                                                     \
        const ::testkit::DeathTestStyle ownProcessStyle("threadsafe");                                       \
        EXPECT_EXIT(                                                                                         \
            {                                                                                                \
                statement;                                                                                   \
                ::testkit::endOwnProcess(folder);                                                            \
            },                                                                                               \
            ::testing::ExitedWithCode(0), "own process passed");                                             \
    } while (false)
