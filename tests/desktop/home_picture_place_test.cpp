#include "desktop/platform/home_picture/home_picture_file.h"
#include "testkit/case_name.h"
#include "testkit/scoped_environment.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/local_file_storage.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

struct PicturePlaceCase
{
    const char *name;
    // HOME and XDG_CACHE_HOME; "@" stands for the test's folder, nullptr for unset.
    const char *home;
    const char *cache;
    // The start looks for a picture (in the program's cache folder). Without an absolute cache root
    // it keeps none, and the program keeps nothing past the run either: its cache is its own folder
    // in the temporary folder, never under the working folder or "/".
    bool kept;
};

class HomePicturePlaceTest
    : public TempHomeTest
    , public ::testing::WithParamInterface<PicturePlaceCase>
{
protected:
    std::optional<QString> value(const char *text) const
    {
        if (!text)
            return std::nullopt;
        return QString::fromUtf8(text).replace(QLatin1Char('@'), home());
    }
};

// The starter reads the picture before Qt exists and works its place out alone; the program keeps it
// there (the keeper writes where the starter reads). That place is the program's own cache folder, as
// the folders Qt finds give it, so that clearing the cache takes the picture too.
TEST_P(HomePicturePlaceTest, theStarterLooksForThePictureInTheProgramsCacheFolder)
{
    const PicturePlaceCase &place = GetParam();
    ScopedEnvironment environment;
    environment.set("HOME", value(place.home));
    environment.set("XDG_CACHE_HOME", value(place.cache));
    // The data folder too: no test's old snapshots are moved from there.
    environment.set("XDG_DATA_HOME", value("@/data"));
    const std::string starter = HomePictureFile::path();
    std::optional<LocalFileStorage> files(std::in_place);
    waitFor(files->preInit());
    if (!place.kept) {
        EXPECT_EQ(starter, "");
        const QString cache = files->cacheDir();
        EXPECT_TRUE(QDir::isAbsolutePath(cache)) << cache.toStdString();
        EXPECT_TRUE(cache.startsWith(QDir::tempPath() + QLatin1Char('/'))) << cache.toStdString();
        EXPECT_TRUE(QFileInfo(cache).isDir()) << cache.toStdString();
        files.reset();
        EXPECT_FALSE(QFileInfo::exists(cache))
            << "the run's cache goes with the run: " << cache.toStdString();
        return;
    }
    ASSERT_TRUE(files->cacheDir().startsWith(home())) << files->cacheDir().toStdString();
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(starter)),
        QDir::cleanPath(files->getCacheFile(QStringLiteral("first_frame.bin"))));
}

INSTANTIATE_TEST_SUITE_P(Environments, HomePicturePlaceTest,
    ::testing::Values(PicturePlaceCase {"XDG_CACHE_HOME", "@/home", "@/xdg-cache", true},
        PicturePlaceCase {"XDG_CACHE_HOME with trailing slashes", "@/home", "@/xdg-cache//", true},
        PicturePlaceCase {"XDG_CACHE_HOME without a home", nullptr, "@/xdg-cache", true},
        PicturePlaceCase {"the home's cache without XDG_CACHE_HOME", "@/home", nullptr, true},
        PicturePlaceCase {"the home's cache for an empty XDG_CACHE_HOME", "@/home", "", true},
        PicturePlaceCase {"the home's cache for a relative XDG_CACHE_HOME", "@/home", "xdg-cache", true},
        PicturePlaceCase {"a home with a dot and a trailing slash", "@/./home/", nullptr, true},
        PicturePlaceCase {"no home and no XDG_CACHE_HOME", nullptr, nullptr, false},
        PicturePlaceCase {"a relative home", "home", nullptr, false},
        PicturePlaceCase {"a relative home and an empty XDG_CACHE_HOME", "home", "", false},
        PicturePlaceCase {"a relative home and a relative XDG_CACHE_HOME", "home", "xdg-cache", false},
        PicturePlaceCase {"no home and a relative XDG_CACHE_HOME", nullptr, "xdg-cache", false},
        PicturePlaceCase {"an empty home", "", nullptr, false}),
    testkit::CaseName());

} // namespace
