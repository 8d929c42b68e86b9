/*
 * Runs AppFontManager with two fakes in place of the platform: one lists system fonts, the other
 * answers the file picker. Picked files are written to a folder of their own, imported by
 * addFont() or importFont() into the font folder, and then checked through the listing, the copied
 * bytes or the loaded family. The chosen fonts are stored as JSON in the key-value storage, which
 * some tests fill directly to reach missing or unreadable states. Both fakes are installed as
 * plain pointers to fixture members, so TearDown() has to take them out again.
 */
#include "testkit/case_name.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/resource/app_font_manager.h"
#include "tool/storage/file_dialogs.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/app_themes.h"
#include "tool/theme/theme_provider.h"
#include "util/app_exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFont>

#include <gtest/gtest.h>

namespace {

// The installed fonts as the platform enumerates them.
class ListedSystemFonts : public SystemFonts
{
public:
    // The names pass through the manager's own sorting, so the fake keeps the real filter and
    // order: of the four names set in SetUp(), @SimSun is dropped and the Chinese name 宋体 comes
    // first.
    QCoro::Task<QList<FontInfo>> getFonts() override
    {
        QList<FontInfo> fonts;
        for (const QString &name : AppFontManager::sortSystemFontNames(names))
            fonts.append({name, name});
        co_return fonts;
    }
    QStringList names;
};

// The platform picker: answers what the author would pick; may refuse its filter once.
class PickingDialogs : public FileDialogs
{
public:
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList extensions, bool) override
    {
        // Recorded before the refusal, so filters holds refused attempts too. An empty extension
        // list is never refused, which lets a retry without a filter succeed while refuseFilter
        // stays set.
        filters.append(extensions.join(QLatin1Char(',')));
        if (!extensions.isEmpty() && refuseFilter)
            throw PickerError(QStringLiteral("picker"), QStringLiteral("Unsupported filter: ttf"));
        co_return picked;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override { co_return std::nullopt; }

    std::optional<QStringList> picked;
    bool refuseFilter = false;
    QStringList filters;
};

// A file that begins like a TrueType font (the importer checks the signature, the loader the rest).
QByteArray trueTypeHead(const QByteArray &tail)
{
    // The length is given because the literal holds zero bytes; as a C string it would end at the
    // first one and add nothing.
    return QByteArray("\x00\x01\x00\x00", 4) + tail;
}

class AppFontManagerTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        AppFontManager::setSystemFonts(&system);
        FileDialogs::install(&dialogs);
        system.names = {QStringLiteral("Arial"), QStringLiteral("@SimSun"), QStringLiteral("宋体"),
            QStringLiteral("SimSun")};
    }
    void TearDown() override
    {
        // Runs before the fixture members are destroyed, so no pointer to a dead fake stays
        // installed.
        AppFontManager::setSystemFonts(nullptr);
        FileDialogs::install(nullptr);
        ServicesTest::TearDown();
    }
    // Writes a file for the picker to answer. A second call with the same name overwrites the
    // first, and out is closed on return, so the caller gets the path of a complete file.
    QString picked(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(path(QStringLiteral("picked")));
        const QString file = path(QStringLiteral("picked/") + name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }
    QStringList families(const QList<FontInfo> &fonts)
    {
        QStringList out;
        for (const FontInfo &font : fonts)
            out.append(font.family);
        return out;
    }
    QStringList fontFolderEntries()
    {
        // Hidden files are listed too, so a leftover partial copy under a dotted name would show
        // up.
        return QDir(AppFontManager::fontFolder())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    ListedSystemFonts system;
    PickingDialogs dialogs;
    AppFontManager fonts;
};

TEST_F(AppFontManagerTest, listsBuiltInThenImportedThenSystemFonts)
{
    EXPECT_EQ(waitFor(fonts.addFont(picked(QStringLiteral("思源宋体.otf"), trueTypeHead("a")))),
        QStringLiteral("思源宋体.otf"));
    waitFor(fonts.addFont(picked(QStringLiteral("Bright.TTF"), trueTypeHead("b"))));

    const QList<FontInfo> all = waitFor(fonts.getFonts());
    // Bright.TTF was added second yet comes before 思源宋体.otf, so imported fonts are not listed in
    // the order of import.
    EXPECT_EQ(families(all),
        (QStringList {QStringLiteral("system"), QStringLiteral("app"), QStringLiteral("Bright.TTF"),
            QStringLiteral("思源宋体.otf"), QStringLiteral("宋体"), QStringLiteral("Arial"),
            QStringLiteral("SimSun")}));
    EXPECT_EQ(all.at(0).name, QStringLiteral("默认字体"));
    EXPECT_EQ(all.at(1).name, QStringLiteral("霞鹜文楷"));
    EXPECT_EQ(all.at(3).name, QStringLiteral("思源宋体"));
    EXPECT_TRUE(all.at(3).isCustom());
    EXPECT_TRUE(all.at(2).isCustom());
    EXPECT_FALSE(all.at(0).isCustom());
    EXPECT_FALSE(all.at(1).isCustom());
    EXPECT_FALSE(all.at(4).isCustom());

    EXPECT_EQ(families(waitFor(fonts.getFonts(false, true, false))),
        (QStringList {QStringLiteral("宋体"), QStringLiteral("Arial"), QStringLiteral("SimSun")}));
    EXPECT_EQ(families(waitFor(fonts.getFonts(true, false, true))),
        (QStringList {QStringLiteral("system"), QStringLiteral("app"), QStringLiteral("Bright.TTF"),
            QStringLiteral("思源宋体.otf")}));
}

TEST_F(AppFontManagerTest, importingTheSameNameAgainReplacesTheCopyAndDeletingRemovesIt)
{
    dialogs.picked = QStringList {picked(QStringLiteral("Mine.ttf"), trueTypeHead("first"))};
    EXPECT_EQ(waitFor(fonts.importFont()), std::optional<QString>(QStringLiteral("Mine.ttf")));
    // Same name, other bytes: picked() rewrites the source file, so only a fresh import can bring
    // "second" into the font folder.
    dialogs.picked = QStringList {picked(QStringLiteral("Mine.ttf"), trueTypeHead("second"))};
    waitFor(fonts.importFont());
    QFile copy(QDir(AppFontManager::fontFolder()).filePath(QStringLiteral("Mine.ttf")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), trueTypeHead("second"));
    copy.close();

    waitFor(fonts.delFont(QStringLiteral("Mine.ttf")));
    EXPECT_TRUE(fontFolderEntries().isEmpty()) << fontFolderEntries().join(QLatin1Char(',')).toStdString();
    EXPECT_NO_THROW(waitFor(fonts.delFont(QStringLiteral("Mine.ttf"))));
    // The file is created next to the font folder first. Deleting a missing font raises no error,
    // so the exception below comes from the name itself, and the last check shows that the file
    // outside is untouched.
    const QString outside = QDir(AppFontManager::fontFolder()).filePath(QStringLiteral("../keep.ttf"));
    QFile keep(outside);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    EXPECT_THROW(waitFor(fonts.delFont(QStringLiteral("../keep.ttf"))), AppException);
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(AppFontManagerTest, aCancelledPickImportsNothingAndAnUnsupportedFilterIsRetriedWithout)
{
    dialogs.picked = std::nullopt;
    EXPECT_EQ(waitFor(fonts.importFont()), std::nullopt);
    dialogs.refuseFilter = true;
    dialogs.picked = QStringList {picked(QStringLiteral("Retry.otf"), QByteArray("OTTO") + "rest")};
    EXPECT_EQ(waitFor(fonts.importFont()), std::optional<QString>(QStringLiteral("Retry.otf")));
    // The cancelled import leaves one entry; the refused one leaves its filter and then an empty
    // string for the retry without extensions.
    EXPECT_EQ(
        dialogs.filters, (QStringList {QStringLiteral("ttf,otf"), QStringLiteral("ttf,otf"), QString()}));
}

struct BadFontCase
{
    const char *name;
    QString fileName;
    QByteArray bytes;
    QString message;
};

class BadFontFileTest
    : public AppFontManagerTest
    , public ::testing::WithParamInterface<BadFontCase>
{
};

TEST_P(BadFontFileTest, isRefusedWithItsNameAndNothingIsCopied)
{
    const BadFontCase &c = GetParam();
    dialogs.picked = QStringList {picked(c.fileName, c.bytes)};
    try {
        waitFor(fonts.importFont());
        FAIL() << "imported";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), c.message + c.fileName);
    }
    EXPECT_TRUE(fontFolderEntries().isEmpty()) << fontFolderEntries().join(QLatin1Char(',')).toStdString();
}

// The first case has a good signature, so its extension alone refuses it. The other two have
// accepted extensions and fail on content, one with text and one with no bytes at all.
INSTANTIATE_TEST_SUITE_P(Fonts, BadFontFileTest,
    ::testing::Values(BadFontCase {"another type", QStringLiteral("notes.txt"), trueTypeHead("x"),
                          QStringLiteral("不支持导入该文件类型\n")},
        BadFontCase {"a text renamed to ttf", QStringLiteral("fake.ttf"), QByteArray("hello, not a font"),
            QStringLiteral("该文件不是有效的字体文件\n")},
        BadFontCase {"an empty otf", QStringLiteral("empty.otf"), QByteArray(),
            QStringLiteral("该文件不是有效的字体文件\n")}),
    testkit::CaseName());

struct StoredFontCase
{
    const char *name;
    // nullopt leaves the key unset, which differs from storing text that cannot be read.
    std::optional<QString> appFont;
    std::optional<QString> writeFont;
    QString appFamily;
    QString writeFamily;
};

class StoredFontTest
    : public AppFontManagerTest
    , public ::testing::WithParamInterface<StoredFontCase>
{
};

TEST_P(StoredFontTest, readsTheChosenFontsOrTheirDefaults)
{
    const StoredFontCase &c = GetParam();
    if (c.appFont)
        waitFor(kv().setString(AppFontManager::appFontKey, *c.appFont));
    if (c.writeFont)
        waitFor(kv().setString(AppFontManager::writeFontKey, *c.writeFont));
    EXPECT_EQ(fonts.getAppFont().family, c.appFamily);
    EXPECT_EQ(fonts.getWriteFont().family, c.writeFamily);
    // Following depends on whether a value is stored, not on whether it can be read: with "[1]"
    // stored this is false, though the family still falls back to the app font's Arial.
    EXPECT_EQ(fonts.isWriteFontFollowAppFont(), !c.writeFont.has_value());
}

INSTANTIATE_TEST_SUITE_P(Fonts, StoredFontTest,
    ::testing::Values(StoredFontCase {"nothing stored", std::nullopt, std::nullopt, QStringLiteral("app"),
                          QStringLiteral("app")},
        StoredFontCase {"app font not json", QStringLiteral("霞鹜"), std::nullopt, QStringLiteral("app"),
            QStringLiteral("app")},
        StoredFontCase {"write font follows", QStringLiteral(R"({"name":"默认字体","family":"system"})"),
            std::nullopt, QStringLiteral("system"), QStringLiteral("system")},
        StoredFontCase {"write font unreadable follows",
            QStringLiteral(R"({"name":"Arial","family":"Arial"})"), QStringLiteral("[1]"),
            QStringLiteral("Arial"), QStringLiteral("Arial")},
        StoredFontCase {"write font of its own", std::nullopt,
            QStringLiteral(R"({"name":"Mine","family":"Mine.ttf"})"), QStringLiteral("app"),
            QStringLiteral("Mine.ttf")}),
    testkit::CaseName());

TEST_F(AppFontManagerTest, choosingTheFontInUseDoesNotRebuildTheThemes)
{
    int rebuilt = 0;
    QObject::connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, ThemeProvider::instance(),
        [&rebuilt] { ++rebuilt; });
    // With nothing stored the font in use is already app, so choosing it writes no key and signals
    // nothing; switching to system signals once.
    fonts.useAppFont(FontInfo::appSelf());
    EXPECT_EQ(rebuilt, 0);
    EXPECT_FALSE(kv().containsKey(AppFontManager::appFontKey));
    fonts.useAppFont(FontInfo::systemDefault());
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(fonts.getAppFont().family, QStringLiteral("system"));
    EXPECT_EQ(loadAppFontFamily(), std::nullopt);
    // The lambda refers to the local rebuilt, which ends with the test. This call removes all
    // connections of the provider's signals, not just the one made here.
    QObject::disconnect(ThemeProvider::instance(), nullptr, nullptr, nullptr);
}

TEST_F(AppFontManagerTest, theWriteFontFollowingTheDefaultAppFontGetsTheThemeFamily)
{
    AppThemes::setAppFontFamilySource(&loadAppFontFamily);
    waitFor(kv().setString(AppFontManager::appFontKey, FontInfo::systemDefault().toJson()));
    // Nothing is stored for the write font, so it follows the app font, and the system default
    // gives nullopt. Choosing appSelf() explicitly then gives "app".
    EXPECT_EQ(loadWriteFontFamily(), std::nullopt);
    waitFor(fonts.useWriteFont(FontInfo::appSelf()));
    EXPECT_EQ(loadWriteFontFamily(), std::optional<QString>(QStringLiteral("app")));
    waitFor(fonts.writeFontFollowAppFont());
    EXPECT_TRUE(fonts.isWriteFontFollowAppFont());
}

// A real installed TrueType file, imported and loaded under its file name.
QString installedTrueTypeFile()
{
    QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf")}, QDir::Files,
        QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

TEST_F(AppFontManagerTest, anImportedFontLoadsUnderItsFileNameAndAMissingOneIsRetried)
{
    const QString real = installedTrueTypeFile();
    if (real.isEmpty())
        GTEST_SKIP() << "no TrueType font installed";
    QFile source(real);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString name = waitFor(fonts.addFont(picked(QStringLiteral("导入的字体.ttf"), bytes)));
    waitFor(
        kv().setString(AppFontManager::appFontKey, FontInfo {QStringLiteral("导入的字体"), name}.toJson()));
    EXPECT_EQ(loadAppFontFamily(), std::optional<QString>(name));
    // QFont::substitute() returns its argument while no substitution exists, so a different answer
    // means that the file has been loaded under this name.
    waitUntil([&name] { return QFont::substitute(name) != name; });
    EXPECT_NE(QFont::substitute(name), name);

    const QString missing = QStringLiteral("gone.otf");
    waitFor(
        kv().setString(AppFontManager::writeFontKey, FontInfo {QStringLiteral("gone"), missing}.toJson()));
    EXPECT_EQ(loadWriteFontFamily(), std::optional<QString>(missing));
    QCoreApplication::processEvents();
    waitFor(fonts.addFont(picked(missing, bytes)));
    // Each round asks for the family again, because the first request came before the file existed
    // and the load has to be started anew.
    waitUntil([&missing] {
        loadWriteFontFamily();
        return QFont::substitute(missing) != missing;
    });
    EXPECT_NE(QFont::substitute(missing), missing);
}

} // namespace
