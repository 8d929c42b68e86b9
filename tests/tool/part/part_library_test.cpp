#include "module/write/speech/audio/audio_port.h"
#include "tool/part/part_library.h"
#include "tool/part/stale/stale_test_part.h"
#include "util/app_exception.h"

#include <gtest/gtest.h>

// A part built with the program is found from a program started in the build tree, opened once, and
// answers the same entry object every time.
TEST(PartLibraryTest, ABuiltPartIsFoundAndOpenedOnce)
{
    AudioPart *first = nullptr;
    ASSERT_NO_THROW(
        first = &PartLibrary::entry<AudioPart>(QStringLiteral("corvane_audio_part"), QStringLiteral("声音")));
    EXPECT_EQ(
        &PartLibrary::entry<AudioPart>(QStringLiteral("corvane_audio_part"), QStringLiteral("声音")), first);
}

// A part that is not installed fails with a message the author can read, naming what is missing, and
// again on the next try (nothing half-loaded is kept).
TEST(PartLibraryTest, AMissingPartFailsWithTheAuthorsMessage)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            PartLibrary::entry<AudioPart>(QStringLiteral("corvane_no_such_part"), QStringLiteral("统计图表"));
            FAIL() << "a missing part was opened";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("统计图表组件缺失，无法使用，请重新安装墨岚创作"));
        }
    }
}

// A part of another build is refused before its entry object is touched, with the author's message,
// and again on the next try: one that carries another build's id, and one from before parts carried
// their build's id.
TEST(PartLibraryTest, APartOfAnotherBuildIsRefusedWithTheAuthorsMessage)
{
    for (const char *name : {"corvane_stale_test_part", "corvane_unmarked_test_part"}) {
        SCOPED_TRACE(name);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                const StaleTestPart &part = PartLibrary::entry<StaleTestPart>(
                    QString::fromLatin1(name), QStringLiteral("统计图表"));
                FAIL() << "a part of another build was opened: " << part.answer();
            } catch (const AppException &error) {
                EXPECT_EQ(error.message(), QStringLiteral("统计图表组件缺失，无法使用，请重新安装墨岚创作"));
            }
        }
    }
}
